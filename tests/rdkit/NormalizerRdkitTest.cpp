#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "rdkit/RdkitNormalizer.h"

namespace korvane {
namespace {

using Lines = std::vector<std::string>;

struct Atom {
  std::string symbol;
  int chargeCode = 0;
  int mark = 0;
  int massDifference = 0;
};
struct Bond {
  int a, b, code, stereo = 0;
};

// A V2000 block as drawing programs write it; extra holds property lines.
Lines Block(const std::vector<Atom>& atoms, const std::vector<Bond>& bonds,
            const Lines& extra = {}) {
  Lines lines = {"name", "  -KORVANE-", ""};
  char buf[128];
  std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000", atoms.size(),
                bonds.size());
  lines.emplace_back(buf);
  int i = 0;
  for (const Atom& a : atoms) {
    // Distinct coordinates so that wedges have a geometry to refer to.
    std::snprintf(buf, sizeof buf,
                  "%10.4f%10.4f    0.0000 %-3s%2d%3d%3d  0  0  0  0  0  0  0  0  0", 1.5 * (i % 4),
                  1.3 * (i / 4), a.symbol.c_str(), a.massDifference, a.chargeCode, a.mark);
    lines.emplace_back(buf);
    ++i;
  }
  for (const Bond& b : bonds) {
    std::snprintf(buf, sizeof buf, "%3d%3d%3d%3d", b.a, b.b, b.code, b.stereo);
    lines.emplace_back(buf);
  }
  lines.insert(lines.end(), extra.begin(), extra.end());
  lines.emplace_back("M  END");
  return lines;
}

std::string Cut(const std::string& line, size_t first, size_t last) {
  if (line.size() < first)
    return "";
  std::string s = line.substr(first - 1, last - first + 1);
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
int IntAt(const std::string& line, size_t first, size_t last) {
  std::string s = Cut(line, first, last);
  return s.empty() ? 0 : StrToInt(s);
}

// The normalized block read back: atoms, bonds and property entries.
struct Parsed {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  std::map<std::string, std::map<int, int>> properties;  // "CHG" -> atom -> value
};

Parsed Parse(const Lines& lines) {
  Parsed p;
  EXPECT_GE(lines.size(), 5u);
  EXPECT_EQ(lines.back(), "M  END");
  int n = IntAt(lines[3], 1, 3);
  int m = IntAt(lines[3], 4, 6);
  EXPECT_EQ(lines[3].substr(33), " V2000");
  for (int i = 0; i < n; ++i) {
    const std::string& l = lines[4 + i];
    p.atoms.push_back({Cut(l, 32, 34), IntAt(l, 37, 39), IntAt(l, 40, 42)});
  }
  for (int i = 0; i < m; ++i) {
    const std::string& l = lines[4 + n + i];
    p.bonds.push_back({IntAt(l, 1, 3), IntAt(l, 4, 6), IntAt(l, 7, 9), IntAt(l, 10, 12)});
  }
  for (size_t i = 4 + n + m; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    std::string tag = l.substr(3, 3);
    int count = IntAt(l, 7, 9);
    for (int k = 0; k < count; ++k) {
      p.properties[tag][IntAt(l, 11 + 8 * k, 13 + 8 * k)] = IntAt(l, 15 + 8 * k, 17 + 8 * k);
    }
  }
  return p;
}

Lines Normalized(const Lines& in) {
  RdkitNormalizer normalizer;
  Lines out;
  std::string problem;
  EXPECT_TRUE(normalizer.Normalize(in, out, problem)) << problem;
  return out;
}

int Neighbours(const Parsed& p, int atom) {
  return static_cast<int>(std::count_if(p.bonds.begin(), p.bonds.end(),
                                        [&](const Bond& b) { return b.a == atom || b.b == atom; }));
}

// Toluene: CH3 as atom 1, the ring drawn in one Kekule form or the other.
Lines Toluene(bool otherForm) {
  int d = otherForm ? 1 : 2;
  int s = otherForm ? 2 : 1;
  return Block({{"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
               {{1, 2, 1}, {2, 3, d}, {3, 4, s}, {4, 5, d}, {5, 6, s}, {6, 7, d}, {7, 2, s}});
}

TEST(RdkitNormalizer, WritesAromaticBondsWithCode4AndForgetsTheKekuleForm) {
  Lines a = Normalized(Toluene(false));
  Lines b = Normalized(Toluene(true));
  EXPECT_EQ(a, b);
  Parsed p = Parse(a);
  ASSERT_EQ(p.bonds.size(), 7u);
  int aromatic = 0;
  for (const Bond& bond : p.bonds) {
    if (bond.code == 4)
      ++aromatic;
  }
  EXPECT_EQ(aromatic, 6);
  // The methyl bond stays single.
  EXPECT_EQ(
      std::count_if(p.bonds.begin(), p.bonds.end(), [](const Bond& x) { return x.code == 1; }), 1);
}

TEST(RdkitNormalizer, GivesTheSameBlockForAnyAtomOrder) {
  // 4-chloropyridine with atoms listed in two orders.
  Lines first =
      Block({{"N"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}, {"Cl"}},
            {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {4, 7, 1}});
  // Old atom k is new atom order[k-1].
  const int order[] = {5, 3, 7, 1, 2, 6, 4};
  std::vector<Atom> atoms(7);
  const char* symbols[] = {"N", "C", "C", "C", "C", "C", "Cl"};
  for (int k = 0; k < 7; ++k)
    atoms[order[k] - 1] = {symbols[k]};
  std::vector<Bond> bonds = {{6, 1, 1}, {4, 7, 1}, {1, 2, 2}, {2, 3, 1},
                             {3, 4, 2}, {4, 5, 1}, {5, 6, 2}};
  for (Bond& b : bonds) {
    b.a = order[b.a - 1];
    b.b = order[b.b - 1];
  }
  Lines second = Block(atoms, bonds);
  Lines a = Normalized(first);
  Lines b = Normalized(second);
  // Coordinates ride with their atoms, which the two blocks place apart, so
  // compare everything else.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (i >= 4 && i < 11) {
      EXPECT_EQ(a[i].substr(31), b[i].substr(31)) << "line " << i;
    } else {
      EXPECT_EQ(a[i], b[i]) << "line " << i;
    }
  }
  // Bonds are sorted by their new atom numbers.
  Parsed p = Parse(a);
  for (size_t i = 1; i < p.bonds.size(); ++i) {
    EXPECT_TRUE(std::make_pair(p.bonds[i - 1].a, p.bonds[i - 1].b) <
                std::make_pair(p.bonds[i].a, p.bonds[i].b));
    EXPECT_LT(p.bonds[i].a, p.bonds[i].b);
  }
}

TEST(RdkitNormalizer, KeepsChargesAndIsotopesAndFoldsDrawnHydrogens) {
  // Glycine zwitterion with every hydrogen drawn, carbon 13 at the alpha
  // carbon: N+ 1, C 2, C 3, =O 4, O- 5, H 6-10.
  Lines in = Block({{"N"}, {"C"}, {"C"}, {"O"}, {"O"}, {"H"}, {"H"}, {"H"}, {"H"}, {"H"}},
                   {{1, 2, 1},
                    {2, 3, 1},
                    {3, 4, 2},
                    {3, 5, 1},
                    {1, 6, 1},
                    {1, 7, 1},
                    {1, 8, 1},
                    {2, 9, 1},
                    {2, 10, 1}},
                   {"M  CHG  2   1   1   5  -1", "M  ISO  1   2  13"});
  Parsed p = Parse(Normalized(in));
  // The hydrogens become counts of their atoms, as in a drawing without them.
  ASSERT_EQ(p.atoms.size(), 5u);
  EXPECT_EQ(
      std::count_if(p.atoms.begin(), p.atoms.end(), [](const Atom& a) { return a.symbol == "H"; }),
      0);
  int n = 0, alpha = 0, oxide = 0;
  for (int i = 1; i <= 5; ++i) {
    if (p.atoms[i - 1].symbol == "N")
      n = i;
  }
  ASSERT_NE(n, 0);
  for (const Bond& b : p.bonds) {
    int other = b.a == n ? b.b : b.b == n ? b.a : 0;
    if (other && p.atoms[other - 1].symbol == "C")
      alpha = other;
  }
  for (int i = 1; i <= 5; ++i) {
    if (p.atoms[i - 1].symbol != "O")
      continue;
    for (const Bond& b : p.bonds) {
      if ((b.a == i || b.b == i) && b.code == 1)
        oxide = i;
    }
  }
  ASSERT_NE(alpha, 0);
  ASSERT_NE(oxide, 0);
  EXPECT_EQ(p.properties["CHG"], (std::map<int, int>{{n, 1}, {oxide, -1}}));
  EXPECT_EQ(p.properties["ISO"], (std::map<int, int>{{alpha, 13}}));
  // The atom block carries the charges too (code 3 is +1, code 5 is -1).
  EXPECT_EQ(p.atoms[n - 1].chargeCode, 3);
  EXPECT_EQ(p.atoms[oxide - 1].chargeCode, 5);
  EXPECT_EQ(Neighbours(p, n), 1);

  // The same molecule drawn without hydrogens gives the same block.
  Lines bare = Block({{"N"}, {"C"}, {"C"}, {"O"}, {"O"}},
                     {{1, 2, 1}, {2, 3, 1}, {3, 4, 2}, {3, 5, 1}},
                     {"M  CHG  2   1   1   5  -1", "M  ISO  1   2  13"});
  Lines drawn = Normalized(in), plain = Normalized(bare);
  EXPECT_EQ(Lines(drawn.begin() + 3, drawn.end()), Lines(plain.begin() + 3, plain.end()));
}

TEST(RdkitNormalizer, ReadsAChargeGivenOnlyInTheAtomBlock) {
  // Tetramethylammonium, the charge as atom-block code 3 and no CHG line.
  Parsed p = Parse(Normalized(
      Block({{"C"}, {"N", 3}, {"C"}, {"C"}, {"C"}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}})));
  int n = 0;
  for (int i = 1; i <= 5; ++i) {
    if (p.atoms[i - 1].symbol == "N")
      n = i;
  }
  EXPECT_EQ(p.properties["CHG"], (std::map<int, int>{{n, 1}}));
}

TEST(RdkitNormalizer, ReadsTheMassDifferenceAndLetsPropertyLinesReplaceTheAtomBlock) {
  // Carbon 13 given as mass difference +1 in the atom block.
  Parsed labelled = Parse(Normalized(Block({{"C", 0, 0, 1}, {"O"}}, {{1, 2, 1}})));
  int carbon = labelled.atoms[0].symbol == "C" ? 1 : 2;
  EXPECT_EQ(labelled.properties["ISO"], (std::map<int, int>{{carbon, 13}}));

  // A CHG line replaces every charge of the atom block: the nitrogen's +1
  // there is dropped, only the oxygen's -1 of the line counts.
  Parsed replaced = Parse(
      Normalized(Block({{"C"}, {"N", 3}, {"O"}}, {{1, 2, 1}, {1, 3, 1}}, {"M  CHG  1   3  -1"})));
  std::map<std::string, int> charges;
  for (const auto& [atom, charge] : replaced.properties["CHG"])
    charges[replaced.atoms[atom - 1].symbol] = charge;
  EXPECT_EQ(charges, (std::map<std::string, int>{{"O", -1}}));
}

TEST(RdkitNormalizer, DropsStereoMarksAndNumbersEnantiomersAlike) {
  // Bromochlorofluoromethane, the hydrogen wedged up in one, down in the other.
  auto enantiomer = [](int stereo) {
    return Block({{"C"}, {"F"}, {"Cl"}, {"Br"}, {"H"}},
                 {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1, stereo}});
  };
  Lines up = Normalized(enantiomer(1));
  Lines down = Normalized(enantiomer(6));
  EXPECT_EQ(up, down);
  for (const Bond& b : Parse(up).bonds)
    EXPECT_EQ(b.stereo, 0);
}

TEST(RdkitNormalizer, KeepsTheSymbolTextAndTheMarkOfEachAtom) {
  // Deuterium, a hydrogen, is folded into its carbon like any other; the mark
  // 7 stays on the chlorine.
  Parsed p = Parse(
      Normalized(Block({{"D"}, {"C"}, {"C"}, {"Cl", 0, 7}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}})));
  std::map<std::string, int> marks;
  for (const Atom& a : p.atoms)
    marks[a.symbol] += a.mark;
  EXPECT_EQ(marks, (std::map<std::string, int>{{"C", 0}, {"Cl", 7}}));
}

TEST(RdkitNormalizer, ReadsARecordEndingAtItsDataHeaderOrWithCrLf) {
  Lines tolueneLines = Toluene(false);
  Lines expected = Normalized(tolueneLines);
  Lines cut(tolueneLines.begin(), tolueneLines.end() - 1);
  cut.push_back(">  <CmpNo>");
  EXPECT_EQ(Normalized(cut), expected);
  Lines crlf = tolueneLines;
  for (std::string& l : crlf)
    l += "\r";
  EXPECT_EQ(Normalized(crlf), expected);
}

TEST(RdkitNormalizer, PassesBlocksWithoutAtomsThroughUnchanged) {
  const Lines cases[] = {
      {"a", "b"},
      {"name", "", "", "  0  0  0  0  0  0  0  0  0  0999 V2000", "M  END"},
      {"name", "", "", "  0  0  0     0  0            999 V3000", "M  V30 BEGIN CTAB",
       "M  V30 COUNTS 0 0 0 0 0", "M  V30 END CTAB", "M  END"},
  };
  for (const Lines& in : cases)
    EXPECT_EQ(Normalized(in), in);
}

struct Failure {
  const char* name;
  Lines block;
  const char* problemPart;
};

TEST(RdkitNormalizer, RefusesBlocksItCannotReadAndLeavesTheOutputAlone) {
  Lines pentavalent = Block({{"N"}, {"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
                            {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}});
  Lines badCounts = Toluene(false);
  badCounts[3] = "  x  7  0  0  0  0  0  0  0  0999 V2000";
  Lines shortBlock = Toluene(false);
  shortBlock.resize(8);
  Lines farBond = Block({{"C"}, {"C"}}, {{1, 9, 1}});
  Lines unknown = Block({{"C"}, {"Xx"}}, {{1, 2, 1}});
  Lines query = Block({{"C"}, {"C"}}, {{1, 2, 8}});
  Lines twice = Block({{"C"}, {"C"}}, {{1, 2, 1}, {2, 1, 2}});
  Lines badCharge = Block({{"C"}, {"O"}}, {{1, 2, 1}}, {"M  CHG  1   7  -1"});
  Lines brokenRing = Block({{"C"}, {"C"}, {"C"}, {"C"}, {"C"}},
                           {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 1, 4}});
  const Failure failures[] = {
      {"valence", pentavalent, "valence"},
      {"counts", badCounts, "counts line"},
      {"short", shortBlock, "ends before"},
      {"bond to a missing atom", farBond, "bond 1 joins atoms 1 and 9 of 2"},
      {"unknown element", unknown, "atom 2 is 'Xx', not an element"},
      {"query bond", query, "bond 1 has bond type 8"},
      {"bond given twice", twice, "a second time"},
      {"charge of a missing atom", badCharge, "names no atom"},
      {"aromatic ring that cannot be kekulized", brokenRing, "kekulize"},
  };
  RdkitNormalizer normalizer;
  for (const Failure& f : failures) {
    Lines out = {"untouched"};
    std::string problem;
    EXPECT_FALSE(normalizer.Normalize(f.block, out, problem)) << f.name;
    EXPECT_EQ(out, Lines{"untouched"}) << f.name;
    EXPECT_FALSE(problem.empty()) << f.name;
    EXPECT_NE(problem.find(f.problemPart), std::string::npos) << f.name << ": " << problem;
  }
}

// Query and pseudo atoms are read as atoms of their own kind: the block
// written keeps their symbols (for the fragment reader to code them), the
// same structure in another atom order gives the same block, and the mark
// that tells the kinds apart is no isotope of the block.
TEST(RdkitNormalizer, ReadsQueryAtomsAsAtomsOfTheirOwnKind) {
  const Lines one = Block({{"A"}, {"C"}, {"C"}, {"Q"}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  const Lines other = Block({{"Q"}, {"C"}, {"C"}, {"A"}}, {{4, 2, 1}, {2, 3, 1}, {3, 1, 1}});
  RdkitNormalizer normalizer;
  Lines first, second;
  std::string problem;
  ASSERT_TRUE(normalizer.Normalize(one, first, problem)) << problem;
  ASSERT_TRUE(normalizer.Normalize(other, second, problem)) << problem;
  // Coordinates are copied as written; the rest is one block.
  auto withoutCoordinates = [](Lines lines) {
    for (std::size_t i = 4; i < 8; ++i)
      lines[i].erase(0, 30);
    return Lines(lines.begin() + 3, lines.end());
  };
  EXPECT_EQ(withoutCoordinates(first), withoutCoordinates(second));
  std::string symbols;
  for (std::size_t i = 4; i < 8; ++i)
    symbols += first[i].substr(31, 3);
  EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 'A'), 1) << symbols;
  EXPECT_EQ(std::count(symbols.begin(), symbols.end(), 'Q'), 1) << symbols;
  for (const std::string& line : first)
    EXPECT_NE(line.rfind("M  ISO", 0), 0u) << line;
  // A symbol that is neither an element nor a query atom stays refused.
  EXPECT_FALSE(normalizer.Normalize(Block({{"C"}, {"Zq"}}, {{1, 2, 1}}), first, problem));
}

}  // namespace
}  // namespace korvane
