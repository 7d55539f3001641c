/*
 * Checks the V3000 reader from both sides: records it must accept, compared field by field with
 * the values a V2000 atom or bond line would hold, and records it must refuse. Small builders wrap
 * CTAB entries in a fixed header, so a test can name an expected line by its index in the record.
 * The refusals start mostly from one good ethanol record with a single line changed, and each
 * compares the exception's text and line index with a table row. Adding or removing a line in the
 * builders therefore shifts the expected indexes in the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdf/ECtabError.h"
#include "sdf/V3000Ctab.h"

namespace korvane {
namespace {

using Lines = std::vector<std::string>;

// A V3000 record up to "M  END": header, counts line, CTAB with the entries
// given (each an "M  V30 " line already).
Lines Record(const Lines& ctab) {
  Lines lines = {"name", "  program", "", "  0  0  0     0  0            999 V3000",
                 "M  V30 BEGIN CTAB"};
  // The header and "BEGIN CTAB" fill indexes 0 to 4, so the first entry given here lands at index
  // 5.
  lines.insert(lines.end(), ctab.begin(), ctab.end());
  lines.push_back("M  END");
  return lines;
}

// Ethanol as most writers put it, line 5 (index) being COUNTS.
Lines Ethanol() {
  // Indexes the refusal cases rely on: 5 COUNTS, 6 BEGIN ATOM, 7 to 9 the atoms, 10 END ATOM, 11
  // BEGIN BOND, 12 and 13 the bonds, 14 END BOND, 15 END CTAB, 16 "M  END".
  return Record({"M  V30 COUNTS 3 2 0 0 0", "M  V30 BEGIN ATOM", "M  V30 1 C 0 0 0 0",
                 "M  V30 2 C 1.5 0 0 0", "M  V30 3 O 2.25 1.299 0 0", "M  V30 END ATOM",
                 "M  V30 BEGIN BOND", "M  V30 1 1 1 2", "M  V30 2 1 2 3", "M  V30 END BOND",
                 "M  V30 END CTAB"});
}

TEST(V3000Ctab, TellsV3000RecordsByTheirCountsLine) {
  EXPECT_TRUE(V3000Ctab::IsV3000(Ethanol()));
  // Neither empty header lines nor a blank and CR after the version tag may hide it.
  EXPECT_TRUE(V3000Ctab::IsV3000(Lines{"", "", "", "  0  0  0     0  0            999 V3000 \r"}));
  EXPECT_FALSE(V3000Ctab::IsV3000(Lines{"", "", "", "  3  2  0  0  0  0  0  0  0  0999 V2000"}));
  EXPECT_FALSE(V3000Ctab::IsV3000(Lines{"", "", "", "  3  2"}));
  // The tag counts only in the fourth line. With three lines there is none, so the answer must be
  // false without reading past the end.
  EXPECT_FALSE(V3000Ctab::IsV3000(Lines{"V3000", "V3000", "V3000"}));
}

TEST(V3000Ctab, ReadsWhatTheV2000ColumnsHoldAndSkipsWhatTheirReadersSkip) {
  // CR LF endings, entries continued in the middle of a token, blocks and
  // properties the V2000 readers would skip in their V2000 form.
  Lines lines = Record({
      "M  V30 COUNTS 7 6 1 0 1 REGNO=12\r",
      "M  V30 BEGIN ATOM",
      "M  V30 1 N -1.25 2.5e1 0.125 0 CH-",
      "M  V30 G=1 VAL=4 MASS=15\r",
      "M  V30 2 C 0 0 0 3 CFG=2 HCOUNT=-1 RGROUPS=(2 1 3) ATTCHPT=1",
      "M  V30 3 O 1 0 0 0 CHG=-2 RAD=2 -",
      "M  V30 HCOUNT=2",
      "M  V30 4 [C,N,O] 2 0 0 0",
      "M  V30 5 NOT [S,P] 3 0 0 0 SUBST=2",
      "M  V30 6 \"Xe\" 4 0 0 0 EXACHG=1 STBOX=1 INVRET=0 UNSAT=1 RBCNT=2",
      "M  V30 7 Cl 5 0 0 0 CHG=5 RAD=0 ATTCHORD=(2 1 Al) SEQID=4",
      "M  V30 END ATOM",
      "M  V30 BEGIN BOND",
      "M  V30 1 1 1 2 CFG=1",
      "M  V30 2 1 2 3 CFG=2 TOPO=1 RXCTR=4 STBOX=0",
      "M  V30 3 2 3 4 CFG=2",
      "M  V30 4 1 4 5 CFG=3",
      "M  V30 5 18 5 6",
      "M  V30 6 2 7 6 CFG=0",
      "M  V30 END BOND",
      "M  V30 LINKNODE 1 4 2 1 2 1 5",
      "M  V30 BEGIN SGROUP",
      "M  V30 1 SUP 1 ATOMS=(2 1 2) LABEL=\"Me N\"",
      "M  V30 END SGROUP",
      "M  V30 BEGIN OBJ3D",
      "M  V30 1 1 COORDS=(1 1 1)",
      "M  V30 END OBJ3D",
      "M  V30 BEGIN COLLECTION",
      "M  V30 MDLV30/STEABS ATOMS=(1 2)",
      "M  V30 END COLLECTION",
      "M  V30 END CTAB",
      "M  V30 BEGIN RGROUP 1",
      "M  V30 whatever follows the CTAB is not read",
  });
  V3000Ctab ctab;
  // A second read replaces the first.
  ctab.Read(Ethanol());
  ctab.Read(lines);
  EXPECT_EQ(ctab.CountsLineIndex, 5);

  struct Expected {
    double x, y, z;
    const char* symbol;
    int charge, radical, mass, parity, hydrogenCode, lineIndex, chargeCode;
  };
  const Expected atoms[] = {
      {-1.25, 25.0, 0.125, "N", 1, 0, 15, 0, 0, 7, 3},
      {0, 0, 0, "C", 0, 0, 0, 2, 1, 9, 0},
      {1, 0, 0, "O", -2, 2, 0, 0, 3, 10, 6},
      {2, 0, 0, "L", 0, 0, 0, 0, 0, 12, 0},
      {3, 0, 0, "L", 0, 0, 0, 0, 0, 13, 0},
      {4, 0, 0, "Xe", 0, 0, 0, 0, 0, 14, 0},
      {5, 0, 0, "Cl", 5, 0, 0, 0, 0, 15, 0},
  };
  // Stops the test before the loop could index past the end. Atoms kept from the ethanol read
  // would show here as 10 instead of 7.
  ASSERT_EQ(ctab.Atoms.size(), std::size(atoms));
  for (std::size_t i = 0; i < std::size(atoms); ++i) {
    SCOPED_TRACE("atom " + std::to_string(i + 1));
    const V3000Ctab::Atom& a = ctab.Atoms[i];
    const Expected& e = atoms[i];
    // Exact comparison works because values such as -1.25, 25 and 0.125 have exact binary forms; a
    // coordinate like 0.1 would depend on how the text is rounded.
    EXPECT_EQ(a.X, e.x);
    EXPECT_EQ(a.Y, e.y);
    EXPECT_EQ(a.Z, e.z);
    EXPECT_EQ(a.Symbol, e.symbol);
    EXPECT_EQ(a.Charge, e.charge);
    EXPECT_EQ(a.Radical, e.radical);
    EXPECT_EQ(a.Mass, e.mass);
    EXPECT_EQ(a.Parity, e.parity);
    EXPECT_EQ(a.HydrogenCode, e.hydrogenCode);
    EXPECT_EQ(a.LineIndex, e.lineIndex);
    EXPECT_EQ(a.ChargeCode(), e.chargeCode);
  }

  struct ExpectedBond {
    int type, atom1, atom2, stereo, lineIndex;
  };
  // Stereo is the V2000 code, not the CFG value: 1 stays 1, 3 becomes 6, and 2 depends on the bond
  // type, giving 4 (either) on the single bond 2 but 3 (cis or trans) on the double bond 3. Type
  // 18 passes through unchanged, and bond 6 keeps its atoms in the order written, 7 then 6.
  const ExpectedBond bonds[] = {{1, 1, 2, 1, 18}, {1, 2, 3, 4, 19},  {2, 3, 4, 3, 20},
                                {1, 4, 5, 6, 21}, {18, 5, 6, 0, 22}, {2, 7, 6, 0, 23}};
  ASSERT_EQ(ctab.Bonds.size(), std::size(bonds));
  for (std::size_t j = 0; j < std::size(bonds); ++j) {
    SCOPED_TRACE("bond " + std::to_string(j + 1));
    const V3000Ctab::Bond& b = ctab.Bonds[j];
    EXPECT_EQ(b.Type, bonds[j].type);
    EXPECT_EQ(b.Atom1, bonds[j].atom1);
    EXPECT_EQ(b.Atom2, bonds[j].atom2);
    EXPECT_EQ(b.Stereo, bonds[j].stereo);
    EXPECT_EQ(b.LineIndex, bonds[j].lineIndex);
  }
}

TEST(V3000Ctab, ChargeCodeIsTheV2000AtomBlockCode) {
  struct Case {
    int charge, radical, code;
  };
  // Charges from -3 to 3 other than 0 give 4 minus the charge, so 3 gives 1 and -3 gives 7. Code 4
  // is left for a doublet radical (2) without charge. A charge wins over the radical, even one out
  // of range: 15 with radical 2 gives 0, not 4.
  const Case cases[] = {{0, 0, 0},  {3, 0, 1},  {2, 0, 2}, {1, 0, 3},  {-1, 0, 5},
                        {-2, 0, 6}, {-3, 0, 7}, {4, 0, 0}, {-4, 0, 0}, {0, 2, 4},
                        {0, 1, 0},  {0, 3, 0},  {1, 2, 3}, {-1, 2, 5}, {15, 2, 0}};
  for (const Case& c : cases) {
    V3000Ctab::Atom atom;
    atom.Charge = c.charge;
    atom.Radical = c.radical;
    EXPECT_EQ(atom.ChargeCode(), c.code) << c.charge << " " << c.radical;
  }
}

TEST(V3000Ctab, EmptyBlocksMayBeLeftOut) {
  V3000Ctab ctab;
  // Zero counts need neither an ATOM nor a BOND block.
  ctab.Read(Record({"M  V30 COUNTS 0 0 0 0 0", "M  V30 END CTAB"}));
  EXPECT_TRUE(ctab.Atoms.empty());
  EXPECT_TRUE(ctab.Bonds.empty());
  // Only the BOND block is missing here, which is fine for 0 bonds; the refusal cases cover the
  // same gap with 2 bonds announced.
  ctab.Read(Record({"M  V30 COUNTS 1 0 0 0 0", "M  V30 BEGIN ATOM", "M  V30 1 Na 0 0 0 0 CHG=1",
                    "M  V30 END ATOM", "M  V30 END CTAB"}));
  ASSERT_EQ(ctab.Atoms.size(), 1u);
  EXPECT_EQ(ctab.Atoms[0].Symbol, "Na");
  EXPECT_TRUE(ctab.Bonds.empty());
}

// One unreadable record, a piece of text its error must contain, and the index from 0 of the line
// the error must point at. The name only labels failures.
struct Refusal {
  const char* name;
  Lines lines;
  const char* messagePart;
  int lineIndex;
};

// Ethanol with line `index` replaced (or removed when `text` is null).
Lines EthanolWith(std::size_t index, const char* text) {
  Lines lines = Ethanol();
  if (text)
    lines[index] = text;
  else
    lines.erase(lines.begin() + static_cast<long>(index));
  return lines;
}

TEST(V3000Ctab, RefusesWhatItCannotReadNamingTheLine) {
  Lines countsOnly = {"name", "", "", "  0  0  0     0  0            999 V3000"};
  Lines endAfterCounts = countsOnly;
  endAfterCounts.push_back("M  END");
  // Without "M  END" this record has 9 lines, so an error about its early end points at the last
  // one, index 8. The variant made from it ends in a continuation hyphen with no next line to
  // join, and must still report 8.
  Lines cutInAtoms = Record(
      {"M  V30 COUNTS 2 0 0 0 0", "M  V30 BEGIN ATOM", "M  V30 1 C 0 0 0 0", "M  V30 2 C 1 0 0 0"});
  cutInAtoms.pop_back();  // "M  END"
  Lines endsContinued = cutInAtoms;
  endsContinued.back() += " -";
  // The index tells where the reader notices the trouble, which need not be the changed line.
  // Announcing 4 atoms is noticed at END ATOM (10), but announcing 2 is noticed at the third atom
  // (9). COUNTS itself is blamed when its numbers exceed the lines after it: 17 lines less indexes
  // 0 to 5 leave 11. An unclosed skipped block is reported at its BEGIN line (6), not at the end
  // of the record.
  const Refusal cases[] = {
      {"counts line without CTAB", countsOnly, "no \"M  V30 BEGIN CTAB\" line follows", 3},
      {"M  END after the counts line", endAfterCounts, "no \"M  V30 BEGIN CTAB\" line follows", 4},
      {"record cut inside the atoms", cutInAtoms, "the record ends before \"M  V30 END CTAB\"", 8},
      {"continued past the record", endsContinued, "the record ends before", 8},
      {"M  END inside the CTAB", EthanolWith(12, "M  END"), "\"M  END\" comes before", 12},
      {"another line inside the CTAB", EthanolWith(9, "    0.0000    0.0000 C"),
       "expected a line starting with \"M  V30 \"", 9},
      {"no COUNTS", EthanolWith(5, "M  V30 CONUTS 3 2 0 0 0"), "expected \"M  V30 COUNTS\"", 5},
      {"COUNTS not numbers", EthanolWith(5, "M  V30 COUNTS 3 x 0 0 0"), "two numbers from 0", 5},
      {"COUNTS negative", EthanolWith(5, "M  V30 COUNTS -3 2 0 0 0"), "two numbers from 0", 5},
      {"COUNTS beyond the lines", EthanolWith(5, "M  V30 COUNTS 3 2000000000 0 0 0"),
       "more than the 11 lines left in the record", 5},
      {"ATOM block short", EthanolWith(5, "M  V30 COUNTS 4 2 0 0 0"),
       "the ATOM block ends after 3 of the 4 atoms", 10},
      {"ATOM block long", EthanolWith(5, "M  V30 COUNTS 2 2 0 0 0"),
       "the ATOM block holds more than the 2 atoms", 9},
      {"BOND block short", EthanolWith(5, "M  V30 COUNTS 3 3 0 0 0"),
       "the BOND block ends after 2 of the 3 bonds", 14},
      {"no ATOM block", EthanolWith(6, "M  V30 BEGIN ATOMS"), "expected an ATOM, BOND", 6},
      {"atoms out of order", EthanolWith(8, "M  V30 3 C 1.5 0 0 0"), "atom 2: it is numbered 3", 8},
      {"x not a number", EthanolWith(8, "M  V30 2 C 1,5 0 0 0"),
       "atom 2: x '1,5' is not a valid floating point value", 8},
      {"atom map missing", EthanolWith(8, "M  V30 2 C 1.5 0 0"),
       "atom 2: expected the atom number, type, x, y, z and atom map", 8},
      {"charge not a number", EthanolWith(8, "M  V30 2 C 1.5 0 0 0 CHG=+x"),
       "atom 2: CHG '+x' is not a valid integer value", 8},
      {"radical out of range", EthanolWith(8, "M  V30 2 C 1.5 0 0 0 RAD=4"), "RAD=4 is not 0 to 3",
       8},
      {"property unknown", EthanolWith(8, "M  V30 2 C 1.5 0 0 0 FOO=1"),
       "atom 2: the property FOO= is not one this reader knows", 8},
      {"property without value", EthanolWith(8, "M  V30 2 C 1.5 0 0 0 CHG"),
       "'CHG' is not a property written KEY=value", 8},
      {"template atom", EthanolWith(8, "M  V30 2 Ala 1.5 0 0 0 CLASS=AA SEQID=1"),
       "CLASS=AA makes it a template atom", 8},
      {"symbol too long", EthanolWith(8, "M  V30 2 Carb 1.5 0 0 0"),
       "the type 'Carb' is not a symbol of 1 to 3 characters", 8},
      {"quoted symbol with a blank", EthanolWith(8, "M  V30 2 \"C 1\" 1.5 0 0 0"),
       "is not a symbol of 1 to 3 characters", 8},
      {"atom list not closed", EthanolWith(8, "M  V30 2 NOT C,N 1.5 0 0 0"),
       "the atom list 'C,N' is not closed", 8},
      {"bond to a missing atom", EthanolWith(13, "M  V30 2 1 2 4"),
       "bond 2: it joins atoms 2 and 4, but the atoms go from 1 to 3", 13},
      {"bond to atom 0", EthanolWith(12, "M  V30 1 1 0 2"), "it joins atoms 0 and 2", 12},
      {"bond to itself", EthanolWith(13, "M  V30 2 1 3 3"), "it joins atom 3 to itself", 13},
      {"bond atom not a number", EthanolWith(13, "M  V30 2 1 2 x"),
       "bond 2: second atom 'x' is not a valid integer value", 13},
      {"bonds out of order", EthanolWith(13, "M  V30 1 1 2 3"), "bond 2: it is numbered 1", 13},
      {"bond to a set of atoms", EthanolWith(13, "M  V30 2 9 2 3 ENDPTS=(2 1 3) ATTACH=ANY"),
       "ENDPTS= makes it a bond to a set of atoms", 13},
      {"bond stereo out of range", EthanolWith(13, "M  V30 2 1 2 3 CFG=4"),
       "bond 2: CFG=4 is not 0 to 3", 13},
      {"bond property unknown", EthanolWith(13, "M  V30 2 1 2 3 DISP=COMPLEX"),
       "the property DISP= is not one", 13},
      {"BOND before ATOM", Record({"M  V30 COUNTS 1 1 0 0 0", "M  V30 BEGIN BOND"}),
       "the BOND block comes before the ATOM block", 6},
      {"no BOND block", EthanolWith(11, "M  V30 END CTAB"),
       "the CTAB has no BOND block for the 2 bonds", 11},
      {"unknown block", EthanolWith(11, "M  V30 BEGIN TEMPLATE"), "expected an ATOM, BOND", 11},
      {"skipped block not closed",
       Record({"M  V30 COUNTS 0 0 0 0 0", "M  V30 BEGIN SGROUP", "M  V30 1 DAT 0"}),
       "the SGROUP block has no \"M  V30 END SGROUP\" line", 6},
  };
  for (const Refusal& c : cases) {
    // A new reader for each case, so nothing read before one refusal can affect the next.
    V3000Ctab ctab;
    try {
      ctab.Read(c.lines);
      // Records the failure without leaving the loop, so one wrongly accepted record doesn't hide
      // the results of the later cases.
      ADD_FAILURE() << c.name << ": read without an error";
    } catch (const ECtabError& e) {
      const std::string message = e.what();
      // Searching backwards from position 0 can match only at the very start, so this tests for a
      // prefix.
      EXPECT_EQ(message.rfind("V3000 CTAB: ", 0), 0u) << c.name << ": " << message;
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.name << ": " << message;
      EXPECT_EQ(e.LineIndex(), c.lineIndex) << c.name << ": " << message;
    }
  }
}

}  // namespace
}  // namespace korvane
