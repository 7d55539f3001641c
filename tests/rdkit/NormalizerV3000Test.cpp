/*
 * Checks that RdkitNormalizer renumbers the atoms of a molecule without changing what the molecule
 * is. Small molecules are kept as plain atom and bond lists, and V2000 and V3000 write the same
 * list in either format. The blocks go through Normalized and then Fragments, so two writings of
 * one molecule can be compared by the fragments they give. The remaining tests look at the V3000
 * text itself: atom properties, a block past the V2000 size, an empty block, and blocks that must
 * be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/TFragment.h"
#include "rdkit/RdkitNormalizer.h"
#include "support/LargeV3000Record.h"

namespace korvane {
namespace {

using Lines = std::vector<std::string>;

// Field order matters: the test tables use positional braces, so {"C", 0, 0, 13} is a 13C and
// {"O", 0, 2} an oxygen radical. A zero in charge, radical or mass makes both writers leave that
// property out.
struct Atom {
  std::string symbol;
  int charge = 0;
  int radical = 0;  // 2: doublet
  int mass = 0;     // the isotope's mass number, 0: natural
};
// a and b are atom numbers counted from 1, as in the written blocks, not indices into
// Molecule::atoms.
struct Bond {
  int a, b, type;
};
struct Molecule {
  const char* name;
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
};

// The molecule with its atoms numbered backwards.
Molecule Reversed(const Molecule& m) {
  Molecule r = m;
  const int n = static_cast<int>(m.atoms.size());
  std::reverse(r.atoms.begin(), r.atoms.end());
  // Atom numbers count from 1, so old number k becomes n + 1 - k. With nine atoms, a bond 1-2
  // becomes 9-8. The bonds keep their own order and types.
  for (Bond& b : r.bonds) {
    b.a = n + 1 - b.a;
    b.b = n + 1 - b.b;
  }
  return r;
}

// As drawing programs write V2000: charges and radicals in CHG and RAD lines,
// isotopes in ISO lines.
Lines V2000(const Molecule& m) {
  Lines lines = {m.name, "  -KORVANE-", ""};
  char buf[128];
  // V2000 is read by column, so the counts must fill exactly three characters each. That is also
  // why the format ends at 999 atoms.
  std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000", m.atoms.size(),
                m.bonds.size());
  lines.emplace_back(buf);
  Lines properties;
  for (std::size_t i = 0; i < m.atoms.size(); ++i) {
    const Atom& a = m.atoms[i];
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0",
                  1.5 * static_cast<double>(i), 0.0, a.symbol.c_str());
    lines.emplace_back(buf);
    const int atom = static_cast<int>(i) + 1;
    // Writes into the same buf as the atom line. That works because the atom line has already been
    // copied into lines when this runs. One entry goes on each property line: charge -1 on atom 1
    // gives "M  CHG  1   1  -1".
    auto property = [&](const char* tag, int value) {
      std::snprintf(buf, sizeof buf, "M  %s  1 %3d %3d", tag, atom, value);
      properties.emplace_back(buf);
    };
    if (a.charge != 0)
      property("CHG", a.charge);
    if (a.radical != 0)
      property("RAD", a.radical);
    if (a.mass != 0)
      property("ISO", a.mass);
  }
  for (const Bond& b : m.bonds) {
    std::snprintf(buf, sizeof buf, "%3d%3d%3d  0", b.a, b.b, b.type);
    lines.emplace_back(buf);
  }
  // Property lines belong behind the bond block, so they are collected during the atom loop and
  // added here, just before "M  END".
  lines.insert(lines.end(), properties.begin(), properties.end());
  lines.emplace_back("M  END");
  return lines;
}

Lines V3000(const Molecule& m) {
  Lines lines = {m.name,
                 "  -KORVANE-",
                 "",
                 "  0  0  0     0  0            999 V3000",
                 "M  V30 BEGIN CTAB",
                 "M  V30 COUNTS " + std::to_string(m.atoms.size()) + " " +
                     std::to_string(m.bonds.size()) + " 0 0 0",
                 "M  V30 BEGIN ATOM"};
  // V3000 fields are separated by blanks, so no padding is needed. The zeros after x are y, z and
  // the atom mapping number; the properties follow as KEY=value on the same line.
  for (std::size_t i = 0; i < m.atoms.size(); ++i) {
    const Atom& a = m.atoms[i];
    std::string line = "M  V30 " + std::to_string(i + 1) + " " + a.symbol + " " +
                       std::to_string(1.5 * static_cast<double>(i)) + " 0 0 0";
    if (a.charge != 0)
      line += " CHG=" + std::to_string(a.charge);
    if (a.radical != 0)
      line += " RAD=" + std::to_string(a.radical);
    if (a.mass != 0)
      line += " MASS=" + std::to_string(a.mass);
    lines.push_back(line);
  }
  lines.push_back("M  V30 END ATOM");
  lines.push_back("M  V30 BEGIN BOND");
  for (std::size_t j = 0; j < m.bonds.size(); ++j) {
    const Bond& b = m.bonds[j];
    // The bond type comes before the two atoms here, while a V2000 bond line has it after them.
    // Bond {2, 3, 2} as second bond is written "M  V30 2 2 2 3".
    lines.push_back("M  V30 " + std::to_string(j + 1) + " " + std::to_string(b.type) + " " +
                    std::to_string(b.a) + " " + std::to_string(b.b));
  }
  lines.push_back("M  V30 END BOND");
  lines.push_back("M  V30 END CTAB");
  lines.push_back("M  END");
  return lines;
}

Lines Normalized(const Lines& in) {
  RdkitNormalizer normalizer;
  Lines out;
  std::string problem;
  // A refusal is recorded as a failure but does not stop the test, as ASSERT macros cannot be used
  // in a function returning a value. Callers therefore check the size of the result before
  // indexing into it.
  EXPECT_TRUE(normalizer.Normalize(in, out, problem)) << problem;
  return out;
}

// Sequence and typed atom-centred fragments, as the fragment run lists them.
std::vector<std::string> Fragments(const Lines& lines) {
  testing::RecordingSink sink;
  TFragment fragment(sink);
  FragmentList sequences, centred;
  fragment.GenerateFragments(lines, sequences, 3, 2, 8, false);
  fragment.GenerateFragments(lines, centred, 7, 2, 8, false);
  // The sequences come first and the centred fragments behind them, in list order and unsorted.
  // Comparing two results thus also compares the order in which the fragments were found.
  std::vector<std::string> all = sequences.ToVector();
  for (const std::string& f : centred.ToVector())
    all.push_back(f);
  EXPECT_TRUE(sink.messages.empty());
  return all;
}

TEST(RdkitNormalizerV3000, GivesTheFragmentsOfTheSameMoleculeInV2000InAnyAtomOrder) {
  const Molecule molecules[] = {
      {"nitrobenzene, Kekule",
       {{"O", -1}, {"N", 1}, {"O"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
       {{1, 2, 1},
        {2, 3, 2},
        {2, 4, 1},
        {4, 5, 2},
        {5, 6, 1},
        {6, 7, 2},
        {7, 8, 1},
        {8, 9, 2},
        {9, 4, 1}}},
      {"acetic acid 13C",
       {{"C", 0, 0, 13}, {"C"}, {"O"}, {"O"}},
       {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}},
      {"dimethyl nitroxide", {{"C"}, {"N"}, {"C"}, {"O", 0, 2}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}}},
      {"glycine zwitterion",
       {{"N", 1}, {"C"}, {"C"}, {"O"}, {"O", -1}},
       {{1, 2, 1}, {2, 3, 1}, {3, 4, 2}, {3, 5, 1}}},
      {"deuterated toluene",
       {{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"H", 0, 0, 2}},
       {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 7, 2}, {7, 2, 1}, {1, 8, 1}}},
  };
  for (const Molecule& m : molecules) {
    SCOPED_TRACE(m.name);
    const std::vector<std::string> expected = Fragments(Normalized(V2000(m)));
    // Without this check, two empty fragment lists would count as equal and the comparisons below
    // would prove nothing.
    ASSERT_FALSE(expected.empty());
    // Both numberings are held against the one expected list from the forward V2000 block, so
    // format and atom order are varied independently.
    for (const Molecule& written : {m, Reversed(m)}) {
      const Lines normalized = Normalized(V3000(written));
      ASSERT_GE(normalized.size(), 4u);
      EXPECT_EQ(normalized[3], "  0  0  0     0  0            999 V3000");
      EXPECT_EQ(Fragments(normalized), expected);
      EXPECT_EQ(Fragments(Normalized(V2000(written))), expected);
    }
  }
}

TEST(RdkitNormalizerV3000, WritesChargesIsotopesRadicalsAndParitiesBackWithTheirAtoms) {
  Lines in = V3000({"test",
                    {{"N", 1}, {"C", 0, 0, 13}, {"O", -1}, {"Cl"}, {"C", 0, 2}},
                    {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}}});
  in[8] += " CFG=2";  // the 13C atom
  const Lines out = Normalized(in);
  // Seven lines up to BEGIN ATOM, five atoms, END ATOM, BEGIN BOND, four bonds and three closing
  // lines make 21.
  ASSERT_EQ(out.size(), 21u);
  EXPECT_EQ(out[5], "M  V30 COUNTS 5 4 0 0 0");
  EXPECT_EQ(out[6], "M  V30 BEGIN ATOM");
  EXPECT_EQ(out[12], "M  V30 END ATOM");
  EXPECT_EQ(out.back(), "M  END");
  // Each atom is known by its x: "symbol properties" by x, the atoms
  // numbered 1 to 5 in their new order.
  std::map<std::string, std::string> byX;
  for (int i = 0; i < 5; ++i) {
    std::istringstream entry(out[7 + static_cast<std::size_t>(i)].substr(7));
    std::string number, symbol, x, y, z, map, property;
    // The mapping number is read separately so that it does not end up among the properties. The
    // substr(7) before it cuts off "M  V30 ".
    entry >> number >> symbol >> x >> y >> z >> map;
    EXPECT_EQ(number, std::to_string(i + 1));
    while (entry >> property)
      symbol += " " + property;
    byX[x] = symbol;
  }
  // The input wrote x as "1.500000" and MASS before CFG; the keys and values here are in the
  // normalizer's own spelling and order. Two atoms with the same x would share one entry and make
  // the comparison fail.
  EXPECT_EQ(byX, (std::map<std::string, std::string>{{"0", "N CHG=1"},
                                                     {"1.5", "C CFG=2 MASS=13"},
                                                     {"3", "O CHG=-1"},
                                                     {"4.5", "Cl"},
                                                     {"6", "C RAD=2"}}));
}

TEST(RdkitNormalizerV3000, NormalizesMoleculesBeyondV2000AndPassesEmptyOnesThrough) {
  const Lines large = testing::LargeV3000Block(1200);
  const Lines out = Normalized(large);
  ASSERT_GT(out.size(), 6u);
  EXPECT_EQ(out[5], large[5]);  // "M  V30 COUNTS 1200 ..."
  EXPECT_EQ(out.size(), large.size());
  // The atom order must really have changed, otherwise the fragment comparison below would hold
  // trivially.
  EXPECT_NE(out, large);
  // Renumbered, the atoms keep their atom-centred fragments (the only ones
  // past 255 atoms).
  auto centred = [](const Lines& lines) {
    testing::RecordingSink sink;
    TFragment fragment(sink);
    FragmentList list;
    fragment.GenerateFragments(lines, list, 7, 2, 8, false);
    std::vector<std::string> sorted = list.ToVector();
    // The large block is compared in its original numbering, where the fragments may be listed in
    // another order, so both sides are sorted first.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  };
  const std::vector<std::string> expected = centred(large);
  EXPECT_EQ(expected.size(), 1200u);
  EXPECT_EQ(centred(out), expected);

  const Lines empty = {"name",
                       "",
                       "",
                       "  0  0  0     0  0            999 V3000",
                       "M  V30 BEGIN CTAB",
                       "M  V30 COUNTS 0 0 0 0 0",
                       "M  V30 END CTAB",
                       "M  END"};
  EXPECT_EQ(Normalized(empty), empty);
}

TEST(RdkitNormalizerV3000, RefusesWhatItCannotReadAndLeavesTheOutputAlone) {
  const Molecule ethanol = {"ethanol", {{"C"}, {"C"}, {"O"}}, {{1, 2, 1}, {2, 3, 1}}};
  Lines noCtab = V3000(ethanol);
  // Keeps the three header lines and the counts line, which still announces V3000.
  noCtab.resize(4);
  Lines badAtom = V3000(ethanol);
  badAtom[9] = "M  V30 3 Xx 3 0 0 0";
  Lines query = V3000(ethanol);
  query[13] = "M  V30 2 8 2 3";
  // This block is well formed. Atom 1 has five single bonds, which is too many for a neutral
  // carbon, so the refusal comes from the chemistry and not from the reading.
  Lines pentavalent = V3000({"carbon with five bonds",
                             {{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
                             {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}}});
  const struct {
    const char* name;
    Lines block;
    const char* problemPart;
  } failures[] = {
      {"no CTAB", noCtab, "V3000 CTAB: the counts line says V3000"},
      {"unknown element", badAtom, "atom 3 is 'Xx', not an element"},
      {"query bond", query, "bond 2 has bond type 8"},
      {"valence", pentavalent, "valence"},
  };
  RdkitNormalizer normalizer;
  for (const auto& f : failures) {
    // Filled beforehand, so that a refusal which clears or partly writes the output is noticed.
    Lines out = {"untouched"};
    std::string problem;
    EXPECT_FALSE(normalizer.Normalize(f.block, out, problem)) << f.name;
    EXPECT_EQ(out, Lines{"untouched"}) << f.name;
    EXPECT_NE(problem.find(f.problemPart), std::string::npos) << f.name << ": " << problem;
  }
}

}  // namespace
}  // namespace korvane
