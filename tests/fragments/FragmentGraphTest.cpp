// Reading a V2000 connection table into the molecular graph: counts, atom
// and bond lines, their errors and the line ordinal the errors carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/FragmentGraph.h"
#include "fragments/TFragmentException.h"

namespace korvane {
namespace {

using testing::Atoms;
using testing::MolLines;
using testing::RecordingSink;
using testing::TestAtom;

// The reader gives this one text both for an unusable counts line and for a record with too few
// lines; only the message box tells the two apart.
const std::string kFileError = "File error () unexpected end of file";

// Line is the ordinal among atom and bond lines, counted from 1, not the position in the record.
// The quoted text is cut to 32 characters, and the dots follow even when the line is shorter. The
// breaks are LF then CR, in that order.
std::string ReadingError(int line, const std::string& failingLine) {
  return "Reading Error in SD File.\n\rLook *.SDF file: line " + std::to_string(line) + ": \n\r" +
         failingLine.substr(0, 32) + "...";
}

// Reads the lines; returns the exception's text ("" when none).
struct ReadResult {
  std::string error;
  // Stays at -2 when nothing is thrown, a value no test expects, so a missing exception cannot
  // pass for a record position.
  int lineIndex = -2;
  std::vector<std::string> boxes;
};
ReadResult Read(FragmentGraph& graph, RecordingSink& sink, const std::vector<std::string>& lines) {
  ReadResult r;
  // Clearing first means boxes holds the messages of this call alone, which lets a test reuse one
  // sink over many reads.
  sink.messages.clear();
  try {
    graph.Read(lines);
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
    FragmentGraph graph(sink);
    ReadResult r = Read(graph, sink, lines);
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(graph.AtomCount(), 0);
  }
}

TEST(ReadMolecule, BadCountsLineShowsErreurThenFails) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  auto lines = MolLines(Atoms({"C"}), {});
  // Two three-character fields are tried in turn: text in the first, text in the second, then a
  // negative number in each. The same graph is read into each time, so a failed read must not
  // disturb the next.
  for (const char* counts : {"abc  0", "  1xyz", " -1  0", "  1 -2"}) {
    lines[3] = counts;
    ReadResult r = Read(graph, sink, lines);
    EXPECT_EQ(r.error, kFileError) << counts;
    EXPECT_EQ(r.boxes, std::vector<std::string>{"Erreur"}) << counts;
    // The index counts from 0 over the whole record, so the counts line after three header lines
    // is 3.
    EXPECT_EQ(r.lineIndex, 3);
  }
}

TEST(ReadMolecule, RecordShorterThanItsCountsFails) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  auto lines = MolLines(Atoms({"C", "O"}), {{1, 2, 1}});
  // The line dropped here comes after the last bond, and the reader does without it.
  lines.pop_back();  // header 3, counts, 2 atoms, 1 bond: seven lines
  EXPECT_EQ(Read(graph, sink, lines).error, "");
  EXPECT_EQ(graph.AtomCount(), 2);

  // Now the bond line is gone too: 3 + 1 + 2 + 1 = 7 lines are needed and 6 are left.
  lines.pop_back();  // six lines
  ReadResult r = Read(graph, sink, lines);
  EXPECT_EQ(r.error, kFileError);
  EXPECT_EQ(r.boxes, std::vector<std::string>{"Input file error"});
}

TEST(ReadMolecule, SymbolsAreLookedUpExactly) {
  // Case decides: "Na" is 11 but "NA" is 111, and "Cl" is 17 while "CL" and "cl" are refused.
  // Codes 104 to 111 belong to two-capital labels that are accepted as atom symbols.
  struct Case {
    std::string symbol;
    int code;  // 0: reading error
  } cases[] = {{"C", 6},    {"Cl", 17},  {"H", 1},    {"Lr", 103}, {"CD", 104}, {"CT", 105},
               {"CB", 106}, {"CA", 107}, {"CO", 108}, {"CN", 109}, {"NI", 110}, {"NA", 111},
               {"Na", 11},  {"", 112},   {"CL", 0},   {"cl", 0},   {"D", 0},    {"R", 0},
               {"A", 0},    {"Q", 0},    {"*", 0},    {"Xx", 0}};
  RecordingSink sink;
  for (const Case& c : cases) {
    FragmentGraph graph(sink);
    auto lines = MolLines({TestAtom{c.symbol, 0}}, {});
    ReadResult r = Read(graph, sink, lines);
    if (c.code == 0) {
      // The first atom line has ordinal 1 but record index 4, so the two numbers must not be mixed
      // up.
      EXPECT_EQ(r.error, ReadingError(1, lines[4])) << c.symbol;
      EXPECT_EQ(r.lineIndex, 4);
    } else {
      EXPECT_EQ(r.error, "") << c.symbol;
      // The diagonal of the bond matrix holds the atom's own symbol code; atoms are numbered from
      // 1.
      EXPECT_EQ(graph.Bonds(1, 1), c.code) << c.symbol;
    }
  }
}

TEST(ReadMolecule, ShortAtomLineHasTheEmptySymbol) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  auto lines = MolLines(Atoms({"C", "C"}), {{1, 2, 1}});
  // Three coordinates of ten characters make 30, so the line stops before the symbol field and
  // must not be read past its end.
  lines[5] = "    0.0000    0.0000    0.0000";
  EXPECT_EQ(Read(graph, sink, lines).error, "");
  EXPECT_EQ(graph.Bonds(2, 2), 112);
  EXPECT_EQ(graph.ElementSymbol(112), "");
}

TEST(ReadMolecule, MarksAndTheirErrorsCarryTheLineOrdinal) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  // The second value of each atom is its mark, the number AtomMark gives back.
  std::vector<TestAtom> atoms = {{"C", 0}, {"N", 7}, {"O", 0}};
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 1}});
  ASSERT_EQ(Read(graph, sink, lines).error, "");
  EXPECT_EQ(graph.AtomMark(1), 0);
  EXPECT_EQ(graph.AtomMark(2), 7);

  lines[6].replace(39, 3, " ab");  // the third atom's mark field
  // A second graph is needed because the first has already counted five lines, three atoms and two
  // bonds; reading on it would report ordinal 8 instead of 3.
  FragmentGraph fresh(sink);
  ReadResult r = Read(fresh, sink, lines);
  EXPECT_EQ(r.error, ReadingError(3, lines[6]));
  EXPECT_EQ(r.lineIndex, 6);
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(fresh.ErrorFlag(), 1);  // "ab": the first character is wrong
}

TEST(ReadMolecule, BondLinesFillTheGraph) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  // The second bond names its higher atom first and the third has type 0, so the checks below
  // cover both directions and a bond without a code.
  auto lines = MolLines(Atoms({"C", "O", "C", "N"}), {{1, 2, 2}, {3, 1, 81}, {4, 3, 0}});
  ASSERT_EQ(Read(graph, sink, lines).error, "");
  EXPECT_EQ(graph.Bonds(1, 2), 2);
  EXPECT_EQ(graph.Bonds(2, 1), 2);
  EXPECT_EQ(graph.Dist(1, 2), 1);
  EXPECT_EQ(graph.Dist(2, 1), 1);
  EXPECT_EQ(graph.NextAtom(1, 2), 2);
  EXPECT_EQ(graph.NextAtom(2, 1), 1);
  EXPECT_EQ(graph.Bonds(1, 3), 81);
  // A blank bond type connects without a bond code.
  EXPECT_EQ(graph.Bonds(3, 4), 0);
  EXPECT_EQ(graph.Dist(3, 4), 1);
  EXPECT_EQ(graph.NextAtom(4, 3), 3);
  // Unbonded pairs.
  EXPECT_EQ(graph.Dist(2, 4), FragmentGraph::kNotConnected);
  // Atoms 2 and 4 are linked through 2-1-3-4, yet they count as not connected: after reading,
  // distances cover direct bonds only.
  EXPECT_EQ(graph.NextAtom(2, 4), 0);
  EXPECT_EQ(graph.Dist(3, 3), 0);
}

TEST(ReadMolecule, BondSymbolsFollowTheTable) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  // No molecule is read in this test, so the tables are filled by hand before they are asked.
  graph.InitTables();
  const char* expected[] = {"", "-", "=", "+", "*", ".", ":", "\"", "~", "&", "0", ""};
  for (int code = 0; code <= 11; ++code)
    EXPECT_EQ(graph.BondSymbol(code), expected[code]);
  EXPECT_EQ(graph.BondSymbol(81), "1");
  // Codes above 11 are sparse: 32 and 81 have symbols, while 33 between them gives an empty one.
  EXPECT_EQ(graph.BondSymbol(32), "8");
  EXPECT_EQ(graph.BondSymbol(33), "");
}

TEST(ReadMolecule, BadBondLinesAreReadingErrors) {
  RecordingSink sink;
  // atoms C, O; the bond line is the third atom-or-bond line
  for (const char* bond :
       {"  1  x  1", "  1  2  y", "  1  3  1", "  0  2  1", "  2  2  1", " -1  2  1"}) {
    FragmentGraph graph(sink);
    auto lines = MolLines(Atoms({"C", "O"}), {{1, 2, 1}});
    // Index 6 is the bond line: three header lines, counts and two atoms come before it. The cases
    // cover text in a number field, atom 3 of a two-atom molecule, atom 0, a bond from an atom to
    // itself and a negative atom.
    lines[6] = bond;
    ReadResult r = Read(graph, sink, lines);
    EXPECT_EQ(r.error, ReadingError(3, bond)) << bond;
    EXPECT_EQ(r.lineIndex, 6);
  }
}

// Codes beyond the table would reach the generators' low 8 bits as another
// code (257 as a single bond): refused, as unknown atoms are; the codes of
// the table, query bonds (5 to 8) and gaps included, are read.
TEST(ReadMolecule, BondTypesBeyondTheTableAreRefused) {
  RecordingSink sink;
  // Fields are three characters wide and need no blank between them, so "  1  2257" is atoms 1 and
  // 2 with type 257. Type 101 is the first one past the limit.
  for (const char* bond : {"  1  2257", "  1  2101", "  1  2 -1", "  1  2999"}) {
    FragmentGraph graph(sink);
    auto lines = MolLines(Atoms({"C", "O"}), {{1, 2, 1}});
    lines[6] = bond;
    ReadResult r = Read(graph, sink, lines);
    EXPECT_EQ(r.error, ReadingError(3, bond)) << bond;
    EXPECT_EQ(r.lineIndex, 6);
  }
  // 100 is the highest type accepted, and 11 is read although its bond symbol is empty.
  for (int code : {0, 5, 8, 11, 81, 100}) {
    FragmentGraph graph(sink);
    ReadResult r = Read(graph, sink, MolLines(Atoms({"C", "O"}), {{1, 2, code}}));
    EXPECT_EQ(r.error, "") << code;
    EXPECT_EQ(graph.Bonds(1, 2), code);
  }
}

// Query and pseudo atoms are read, each kind with a code of its own, only
// when the block comes from a matching level; otherwise they are refused.
TEST(ReadMolecule, QueryAtomsAreReadOnlyWhenAccepted) {
  RecordingSink sink;
  const auto lines = MolLines(Atoms({"C", "A", "Q", "*", "R#", "L", "C"}), {});
  FragmentGraph strict(sink);
  // Reading stops at the first refused symbol, "A", the second atom.
  EXPECT_EQ(Read(strict, sink, lines).error, ReadingError(2, lines[5]));

  FragmentGraph graph(sink);
  graph.SetQueryAtoms(true);
  ASSERT_EQ(Read(graph, sink, lines).error, "");
  std::vector<std::string> symbols;
  for (int j = 1; j <= graph.AtomCount(); ++j)
    symbols.emplace_back(graph.ElementSymbol(graph.Bonds(j, j)));
  EXPECT_EQ(symbols, (std::vector<std::string>{"C", "A", "Q", "*", "R#", "L", "C"}));
  for (int j = 2; j <= 6; ++j) {
    EXPECT_GT(graph.Bonds(j, j), 117) << j;  // no element's code
    for (int k = j + 1; k <= 6; ++k)
      EXPECT_NE(graph.Bonds(j, j), graph.Bonds(k, k));
  }
  // An unknown symbol stays unknown.
  const auto unknown = MolLines(Atoms({"C", "Zq"}), {});
  // Ordinal 9 is the seven atom lines of the earlier read plus two of this one.
  EXPECT_EQ(Read(graph, sink, unknown).error, ReadingError(9, unknown[5]));
}

TEST(ReadMolecule, LineCountRunsOnUntilReset) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  auto good = MolLines(Atoms({"C", "O"}), {{1, 2, 1}});
  auto bad = MolLines(Atoms({"C", "Xx"}), {});
  ASSERT_EQ(Read(graph, sink, good).error, "");
  // Two atoms and one bond make 3; header and counts lines are not counted.
  EXPECT_EQ(graph.LinesRead(), 3);
  EXPECT_EQ(Read(graph, sink, bad).error, ReadingError(5, bad[5]));
  // Reset clears the atoms and the line count together, which brings the same error back to
  // ordinal 2.
  graph.Reset();
  EXPECT_EQ(graph.AtomCount(), 0);
  EXPECT_EQ(Read(graph, sink, bad).error, ReadingError(2, bad[5]));
}

TEST(ReportLineError, OtherModesOnlySetTheFlag) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  EXPECT_EQ(graph.ErrorFlag(), 0);
  // Mode 0 returns normally and leaves only the flag behind, while mode 1 below throws with the
  // given line number and text.
  graph.ReportLineError(0, 4, "context");
  EXPECT_EQ(graph.ErrorFlag(), 1);
  try {
    graph.ReportLineError(1, 12, "0123456789");
    FAIL();
  } catch (const TFragmentException& e) {
    EXPECT_STREQ(e.what(),
                 "Reading Error in SD File.\n\rLook *.SDF file: line 12: \n\r0123456789...");
  }
}

}  // namespace
}  // namespace korvane
