/*
 * Checks how TFragment reads the lines of one molecule record and how it reports lines it cannot
 * read. The tests build a record with MolLines, often damage one line by its index, and pass it
 * through Read, which turns an exception and the sink's messages into a ReadResult. Indices 0 to 2
 * hold the header, 3 the counts, and the atom lines start at 4 with the bond lines after them. A
 * bad counts line or a short record sends a message and throws, while a bad atom or bond line
 * throws without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/TFragment.h"
#include "fragments/TFragmentException.h"

namespace korvane {
namespace {

using testing::Atoms;
using testing::MolLines;
using testing::RecordingSink;
using testing::TestAtom;

// A bad counts line and a short record both end in this text; the message sent before it tells
// them apart.
const std::string kFileError = "File error () unexpected end of file";

std::string ReadingError(int line, const std::string& failingLine) {
  return "Reading Error in SD File.\n\rLook *.SDF file: line " + std::to_string(line) + ": \n\r" +
         failingLine.substr(0, 32) + "...";
}

// Reads the lines; returns the exception's text ("" when none).
struct ReadResult {
  std::string error;
  // Stays -2 when nothing is thrown, a value that cannot be an index into the record.
  int lineIndex = -2;
  std::vector<std::string> boxes;
};
// Clears the sink first, so that a sink shared by several reads yields the messages of this read
// alone. They are copied after the catch, which keeps those sent before a throw.
ReadResult Read(TFragment& fragment, RecordingSink& sink, const std::vector<std::string>& lines) {
  ReadResult r;
  sink.messages.clear();
  try {
    fragment.ReadMolecule(lines);
  } catch (const TFragmentException& e) {
    r.error = e.what();
    r.lineIndex = e.LineIndex();
  }
  for (const auto& m : sink.messages)
    r.boxes.push_back(m.text);
  return r;
}

TEST(ReadMolecule, ShortOrEmptyRecordsGiveAnEmptyMolecule) {
  RecordingSink sink;
  for (auto lines : std::vector<std::vector<std::string>>{
           {},
           {"name", "program", ""},
           {"name", "program", "", "      0  0  0     0  0            999 V2000"},
       }) {
    TFragment fragment(sink);
    ReadResult r = Read(fragment, sink, lines);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(fragment.AtomCount(), 0);
    FragmentList out;
    fragment.GenerateFragments(lines, out, 3, 2, 8, false);
    EXPECT_TRUE(out.Empty());
  }
}

// The counts are two fields of three characters. The first two cases are not numbers, the last two
// are numbers but negative, and each pair tries the atom count and then the bond count.
TEST(ReadMolecule, BadCountsLineShowsErreurThenFails) {
  RecordingSink sink;
  TFragment fragment(sink);
  auto lines = MolLines(Atoms({"C"}), {});
  for (const char* counts : {"abc  0", "  1xyz", " -1  0", "  1 -2"}) {
    lines[3] = counts;
    ReadResult r = Read(fragment, sink, lines);
    EXPECT_EQ(r.error, kFileError) << counts;
    EXPECT_EQ(r.boxes, std::vector<std::string>{"Erreur"}) << counts;
    EXPECT_EQ(r.lineIndex, 3);
  }
}

TEST(ReadMolecule, RecordShorterThanItsCountsFails) {
  RecordingSink sink;
  TFragment fragment(sink);
  auto lines = MolLines(Atoms({"C", "O"}), {{1, 2, 1}});
  lines.pop_back();  // header 3, counts, 2 atoms, 1 bond: seven lines
  EXPECT_EQ(Read(fragment, sink, lines).error, "");
  EXPECT_EQ(fragment.AtomCount(), 2);

  // The counts line still promises one bond, so the record needs 3 + 1 + 2 + 1 = 7 lines and is
  // now one short.
  lines.pop_back();  // six lines
  ReadResult r = Read(fragment, sink, lines);
  EXPECT_EQ(r.error, kFileError);
  EXPECT_EQ(r.boxes, std::vector<std::string>{"Input file error"});
}

// Case matters: "Na" is the element 11 and "NA" the label 111, while "CL" and "cl" match nothing.
// The labels continue the numbering after the last element, 103, and the empty symbol comes after
// them.
TEST(ReadMolecule, SymbolsAreLookedUpExactly) {
  struct Case {
    std::string symbol;
    int code;  // 0: reading error
  } cases[] = {{"C", 6},    {"Cl", 17},  {"H", 1},    {"Lr", 103}, {"CD", 104}, {"CT", 105},
               {"CB", 106}, {"CA", 107}, {"CO", 108}, {"CN", 109}, {"NI", 110}, {"NA", 111},
               {"Na", 11},  {"", 112},   {"CL", 0},   {"cl", 0},   {"D", 0},    {"R", 0},
               {"A", 0},    {"Q", 0},    {"*", 0},    {"Xx", 0}};
  RecordingSink sink;
  for (const Case& c : cases) {
    TFragment fragment(sink);
    auto lines = MolLines({TestAtom{c.symbol, 0}}, {});
    ReadResult r = Read(fragment, sink, lines);
    if (c.code == 0) {
      EXPECT_EQ(r.error, ReadingError(1, lines[4])) << c.symbol;
      EXPECT_EQ(r.lineIndex, 4);
    } else {
      EXPECT_EQ(r.error, "") << c.symbol;
      // The diagonal of the bond table holds the atom codes, so Bonds(i, i) is the code of atom i
      // and not a bond.
      EXPECT_EQ(fragment.Bonds(1, 1), c.code) << c.symbol;
    }
  }
}

TEST(ReadMolecule, ShortAtomLineHasTheEmptySymbol) {
  RecordingSink sink;
  TFragment fragment(sink);
  auto lines = MolLines(Atoms({"C", "C"}), {{1, 2, 1}});
  // These 30 characters end before the symbol field, which therefore reads as empty rather than as
  // an error.
  lines[5] = "    0.0000    0.0000    0.0000";
  EXPECT_EQ(Read(fragment, sink, lines).error, "");
  EXPECT_EQ(fragment.Bonds(2, 2), 112);
  FragmentList out;
  fragment.GenerateFragments(lines, out, 3, 2, 8, false);
  // The path is written from atom 2 to atom 1. Its key starts with "11", the first two digits of
  // 112, which sorts before the "6" of carbon, so it is not turned round.
  EXPECT_EQ(out.ToVector(), std::vector<std::string>{"-C"});  // code 112 has no symbol
}

TEST(ReadMolecule, MarksAndTheirErrorsCarryTheLineOrdinal) {
  RecordingSink sink;
  TFragment fragment(sink);
  std::vector<TestAtom> atoms = {{"C", 0}, {"N", 7}, {"O", 0}};
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 1}});
  ASSERT_EQ(Read(fragment, sink, lines).error, "");
  EXPECT_EQ(fragment.AtomMark(1), 0);
  EXPECT_EQ(fragment.AtomMark(2), 7);

  lines[6].replace(39, 3, " ab");  // the third atom's mark field
  // A new object counts lines from zero. The first one has already counted 3 atoms and 2 bonds and
  // would report this line as 8 instead of 3.
  TFragment fresh(sink);
  ReadResult r = Read(fresh, sink, lines);
  EXPECT_EQ(r.error, ReadingError(3, lines[6]));
  EXPECT_EQ(r.lineIndex, 6);
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(fresh.ErrorFlag(), 1);  // "ab": the first character is wrong
}

TEST(ReadMolecule, BondLinesFillTheGraph) {
  RecordingSink sink;
  TFragment fragment(sink);
  auto lines = MolLines(Atoms({"C", "O", "C", "N"}), {{1, 2, 2}, {3, 1, 81}, {4, 3, 0}});
  ASSERT_EQ(Read(fragment, sink, lines).error, "");
  EXPECT_EQ(fragment.Bonds(1, 2), 2);
  EXPECT_EQ(fragment.Bonds(2, 1), 2);
  EXPECT_EQ(fragment.Dist(1, 2), 1);
  EXPECT_EQ(fragment.Dist(2, 1), 1);
  EXPECT_EQ(fragment.NextAtom(1, 2), 2);
  EXPECT_EQ(fragment.NextAtom(2, 1), 1);
  EXPECT_EQ(fragment.Bonds(1, 3), 81);
  // A blank bond type connects without a bond code.
  EXPECT_EQ(fragment.Bonds(3, 4), 0);
  EXPECT_EQ(fragment.Dist(3, 4), 1);
  EXPECT_EQ(fragment.NextAtom(4, 3), 3);
  // Unbonded pairs.
  EXPECT_EQ(fragment.Dist(2, 4), TFragment::kNotConnected);
  // Atoms are numbered from 1, so 0 can mean that no next atom is known. A path 2-1-3-4 does
  // exist, but reading enters direct bonds only; longer paths are worked out when sequences are
  // generated.
  EXPECT_EQ(fragment.NextAtom(2, 4), 0);
  EXPECT_EQ(fragment.Dist(3, 3), 0);
}

TEST(ReadMolecule, BondSymbolsFollowTheTable) {
  RecordingSink sink;
  TFragment fragment(sink);
  // No molecule has been read yet, so the tables are filled directly before symbols are asked for.
  fragment.InitTables();
  const char* expected[] = {"", "-", "=", "+", "*", ".", ":", "\"", "~", "&", "0", ""};
  for (int code = 0; code <= 11; ++code)
    EXPECT_EQ(fragment.BondSymbol(code), expected[code]);
  EXPECT_EQ(fragment.BondSymbol(81), "1");
  EXPECT_EQ(fragment.BondSymbol(32), "8");
  EXPECT_EQ(fragment.BondSymbol(33), "");
  // Codes are used by their low 8 bits; 999 is 231, beyond the table.
  auto lines = MolLines(Atoms({"C", "C", "O"}), {{1, 2, 81}, {2, 3, 999}});
  FragmentList out;
  // The window of exactly 2 atoms keeps bonded pairs alone, so each bond gives one fragment that
  // shows its symbol, or none for 231.
  fragment.GenerateFragments(lines, out, 3, 2, 2, false);
  EXPECT_EQ(out.ToVector(), (std::vector<std::string>{"C1C", "CO"}));
}

// The cases are a second atom and a type that are not numbers, an atom number above the count of
// 2, atom 0, an atom bonded to itself, and a negative number.
TEST(ReadMolecule, BadBondLinesAreReadingErrors) {
  RecordingSink sink;
  // atoms C, O; the bond line is the third atom-or-bond line
  for (const char* bond :
       {"  1  x  1", "  1  2  y", "  1  3  1", "  0  2  1", "  2  2  1", " -1  2  1"}) {
    TFragment fragment(sink);
    auto lines = MolLines(Atoms({"C", "O"}), {{1, 2, 1}});
    lines[6] = bond;
    ReadResult r = Read(fragment, sink, lines);
    EXPECT_EQ(r.error, ReadingError(3, bond)) << bond;
    EXPECT_EQ(r.lineIndex, 6);
  }
}

TEST(ReadMolecule, LineCountRunsOnUntilReset) {
  RecordingSink sink;
  TFragment fragment(sink);
  auto good = MolLines(Atoms({"C", "O"}), {{1, 2, 1}});
  auto bad = MolLines(Atoms({"C", "Xx"}), {});
  ASSERT_EQ(Read(fragment, sink, good).error, "");
  EXPECT_EQ(fragment.LinesRead(), 3);
  EXPECT_EQ(Read(fragment, sink, bad).error, ReadingError(5, bad[5]));
  fragment.Reset();
  EXPECT_EQ(fragment.AtomCount(), 0);
  EXPECT_EQ(Read(fragment, sink, bad).error, ReadingError(2, bad[5]));
}

// The symbol lookup fails while the record is being read, before the output is emptied.
TEST(ReadMolecule, ReadingErrorLeavesOutputUnchanged) {
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  out.Add("before");
  EXPECT_THROW(fragment.GenerateFragments(MolLines(Atoms({"Q"}), {}), out, 3, 2, 8, false),
               TFragmentException);
  EXPECT_EQ(out.ToVector(), std::vector<std::string>{"before"});
}

// Mode 0 sets the flag and returns to the caller; mode 1 throws.
TEST(ReportLineError, OtherModesOnlySetTheFlag) {
  RecordingSink sink;
  TFragment fragment(sink);
  EXPECT_EQ(fragment.ErrorFlag(), 0);
  fragment.ReportLineError(0, 4, "context");
  EXPECT_EQ(fragment.ErrorFlag(), 1);
  try {
    fragment.ReportLineError(1, 12, "0123456789");
    // Reached if mode 1 returns normally; without it a missing exception would go unnoticed.
    FAIL();
  } catch (const TFragmentException& e) {
    EXPECT_STREQ(e.what(),
                 "Reading Error in SD File.\n\rLook *.SDF file: line 12: \n\r0123456789...");
  }
}

}  // namespace
}  // namespace korvane
