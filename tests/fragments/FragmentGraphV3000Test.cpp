// Reading a V3000 CTAB into the molecular graph: the same graph, fragments
// and errors as the same molecule written in V2000, and molecules beyond
// V2000's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/FragmentGraph.h"
#include "fragments/TFragment.h"
#include "fragments/TFragmentException.h"
#include "support/LargeV3000Record.h"

namespace korvane {
namespace {

using testing::Atoms;
using testing::MolLines;
using testing::RecordingSink;
using testing::TestAtom;
using testing::TestBond;
using testing::V3000MolLines;
using Lines = std::vector<std::string>;

// The V3000 reader reports an unknown symbol in the V2000 wording. The ordinal counts atom and
// bond entries, not physical lines.
std::string ReadingError(int line, const std::string& failingLine) {
  return "Reading Error in SD File.\n\rLook *.SDF file: line " + std::to_string(line) + ": \n\r" +
         failingLine.substr(0, 32) + "...";
}

// The error of reading `lines` on a fresh object ("" when none) and the
// record line it names.
struct Failure {
  std::string message;
  int lineIndex = -2;
};
// Each call reads into a graph of its own, so ordinals start at 1 whatever was read before.
// Without an exception the result is an empty message and index -2.
Failure ReadFailure(const Lines& lines, RecordingSink& sink) {
  FragmentGraph graph(sink);
  try {
    graph.Read(lines);
  } catch (const TFragmentException& e) {
    return {e.what(), e.LineIndex()};
  }
  return {};
}

struct Molecule {
  const char* name;
  std::vector<TestAtom> atoms;
  std::vector<TestBond> bonds;
};

TEST(ReadV3000Molecule, GivesTheGraphAndFragmentsOfTheSameMoleculeInV2000) {
  // The expected values are not written out: the V2000 reader serves as the reference. The last
  // molecule gives bond 1-2 twice, with types 1 and 2 and the atoms swapped, so both readers must
  // settle on the same one.
  const Molecule molecules[] = {
      {"ethanol", Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}}},
      {"chlorobenzene, Kekule",
       Atoms({"C", "C", "C", "C", "C", "C", "Cl"}),
       {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 1, 2}, {1, 7, 1}}},
      {"stereo parities",
       {{"N", 0}, {"C", 1}, {"C", 2}, {"O", 3}},
       {{1, 2, 3}, {2, 3, 1}, {3, 4, 2}}},
      {"codes beyond bond orders and type labels",
       Atoms({"CD", "Xe", "Na", "C", "C"}),
       {{1, 2, 81}, {2, 3, 12}, {3, 4, 0}, {5, 4, 4}}},
      {"two pieces and a bond given twice",
       Atoms({"C", "C", "N", "N"}),
       {{1, 2, 1}, {3, 4, 3}, {2, 1, 2}}},
  };
  RecordingSink sink;
  for (const Molecule& m : molecules) {
    const Lines v2000 = MolLines(m.atoms, m.bonds);
    for (bool continued : {false, true}) {
      // The reference is read anew for each layout, because the line count would otherwise run on
      // and the LinesRead comparison would fail on the second pass.
      FragmentGraph expected(sink);
      expected.Read(v2000);
      SCOPED_TRACE(std::string(m.name) + (continued ? ", continued lines" : ""));
      const Lines v3000 = V3000MolLines(m.atoms, m.bonds, continued);
      FragmentGraph graph(sink);
      graph.Read(v3000);
      const int n = expected.AtomCount();
      // This must stop the test on a mismatch, since n bounds the loops over both graphs.
      ASSERT_EQ(graph.AtomCount(), n);
      EXPECT_EQ(graph.LinesRead(), expected.LinesRead());
      // Atoms start at 1; starting at 0 also compares the row and column that belong to no atom.
      for (int i = 0; i <= n; ++i) {
        EXPECT_EQ(graph.AtomMark(i), expected.AtomMark(i)) << i;
        for (int j = 0; j <= n; ++j) {
          EXPECT_EQ(graph.Bonds(i, j), expected.Bonds(i, j)) << i << "," << j;
          EXPECT_EQ(graph.Dist(i, j), expected.Dist(i, j)) << i << "," << j;
          EXPECT_EQ(graph.NextAtom(i, j), expected.NextAtom(i, j)) << i << "," << j;
        }
      }
      TFragment fromV2000Record(sink), fromV3000Record(sink);
      for (int type : {3, 7}) {
        FragmentList fromV2000, fromV3000;
        fromV2000Record.GenerateFragments(v2000, fromV2000, type, 2, 8, false);
        fromV3000Record.GenerateFragments(v3000, fromV3000, type, 2, 8, false);
        // Two empty lists would compare equal, so the comparison below only means something once
        // this holds.
        EXPECT_FALSE(fromV3000.Empty()) << type;
        EXPECT_EQ(fromV3000.ToVector(), fromV2000.ToVector()) << type;
      }
    }
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST(ReadV3000Molecule, SymbolErrorsAreTheReadingErrorsOfTheSameV2000Lines) {
  RecordingSink sink;
  // D, Q and an atom list ("L" in V2000) are no entries of the symbol table.
  const Lines v2000 = MolLines(Atoms({"C", "Q"}), {{1, 2, 1}});
  Lines v3000 = V3000MolLines(Atoms({"C", "Q"}), {{1, 2, 1}});
  // Pins the layout: in the unbroken form atom 2 stands at index 8, which the replacements below
  // rely on.
  ASSERT_EQ(v3000[8], "M  V30 2 Q 1.25 0 0 0");
  EXPECT_EQ(ReadFailure(v2000, sink).message, ReadingError(2, v2000[5]));
  Failure f = ReadFailure(v3000, sink);
  // The ordinal is 2 in both formats, although the failing line is at index 5 in V2000 and 8 in
  // V3000.
  EXPECT_EQ(f.message, ReadingError(2, v3000[8]));
  EXPECT_EQ(f.lineIndex, 8);
  // "NOT [O]" contains a blank, yet it too must end as an ordinary reading error and not as a CTAB
  // syntax error.
  for (const char* type : {"D", "[C,N]", "NOT [O]", "R#"}) {
    v3000[8] = "M  V30 2 " + std::string(type) + " 1.25 0 0 0";
    f = ReadFailure(v3000, sink);
    EXPECT_EQ(f.message, ReadingError(2, v3000[8])) << type;
    EXPECT_EQ(f.lineIndex, 8) << type;
  }

  // The ordinal runs on from record to record, one per entry however many
  // lines it takes.
  FragmentGraph graph(sink);
  graph.Read(V3000MolLines(Atoms({"C", "O"}), {{1, 2, 1}}, true));
  // Two atoms and one bond count as 3 even though the entries are spread over continued lines.
  EXPECT_EQ(graph.LinesRead(), 3);
  const Lines bad = V3000MolLines(Atoms({"C", "Xx"}), {}, true);
  try {
    graph.Read(bad);
    ADD_FAILURE() << "Xx was read";
  } catch (const TFragmentException& e) {
    // Ordinal 5 is the 3 entries of the first record plus 2. The entry starts at index 9, one
    // later than in the unbroken form, because a continued entry before it takes an extra line.
    EXPECT_EQ(std::string(e.what()), ReadingError(5, bad[9]));
    EXPECT_EQ(e.LineIndex(), 9);
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST(ReadV3000Molecule, ACtabThatCannotBeReadIsAnErrorAtItsLineNeverAnEmptyMolecule) {
  const Lines ethanol = V3000MolLines(Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}});
  // Works on a copy of the good record, so each case has exactly one changed line. Index 8 is the
  // second atom and 13 the second bond.
  auto with = [&](std::size_t index, const char* text) {
    Lines lines = ethanol;
    lines[index] = text;
    return lines;
  };
  Lines countsOnly(ethanol.begin(), ethanol.begin() + 4);
  Lines noCtab = countsOnly;
  noCtab.push_back("M  END");
  // Twelve lines end just before the first bond. With nothing after them to point at, the error
  // names the last line present, index 11.
  Lines truncated(ethanol.begin(), ethanol.begin() + 12);
  struct Case {
    const char* name;
    Lines lines;
    const char* messagePart;
    int lineIndex;
  };
  // A V3000 bond line puts the type before the atoms: "2 1 2 4" is bond 2, type 1, between atoms 2
  // and 4, and ethanol has only three atoms.
  const Case cases[] = {
      {"counts line only", countsOnly, "no \"M  V30 BEGIN CTAB\" line follows it", 3},
      {"M  END after the counts line", noCtab, "no \"M  V30 BEGIN CTAB\" line follows it", 4},
      {"truncated block", truncated, "the record ends before \"M  V30 END CTAB\"", 11},
      {"bad atom index", with(13, "M  V30 2 1 2 4"), "it joins atoms 2 and 4", 13},
      {"refused feature", with(13, "M  V30 2 1 2 3 ENDPTS=(2 2 3) ATTACH=ALL"),
       "a bond to a set of atoms", 13},
      {"unknown property", with(8, "M  V30 2 C 1.25 0 0 0 ALIAS=Me"),
       "the property ALIAS= is not one this reader knows", 8},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    Failure f = ReadFailure(c.lines, sink);
    // Searching backwards from position 0 succeeds only if the message begins with the prefix,
    // which sets these errors apart from the reading errors above.
    EXPECT_EQ(f.message.rfind("V3000 CTAB: ", 0), 0u) << c.name << ": " << f.message;
    EXPECT_NE(f.message.find(c.messagePart), std::string::npos) << c.name << ": " << f.message;
    EXPECT_EQ(f.lineIndex, c.lineIndex) << c.name;
    // No message box is shown here, unlike a bad V2000 counts line, so the exception alone carries
    // the failure.
    EXPECT_TRUE(sink.messages.empty()) << c.name;
  }
}

TEST(ReadV3000Molecule, MoleculesBeyondV2000GiveAtomCentredFragmentsUpToTheLimit) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  // 1200 atoms do not fit the three-digit count field of V2000, which ends at 999.
  const Lines large = testing::LargeV3000Block(1200);
  graph.Read(large);
  ASSERT_EQ(graph.AtomCount(), 1200);
  EXPECT_EQ(graph.Bonds(1199, 1199), 6);
  EXPECT_EQ(graph.Bonds(1200, 1199), 1);
  EXPECT_EQ(graph.Bonds(1195, 1196), 2);
  EXPECT_EQ(graph.Bonds(1171, 1176), 1);  // the ring of the last row
  EXPECT_EQ(graph.Bonds(1148, 1148), 8);
  // Only says that the first and last atoms share no direct bond; reading does not work out longer
  // paths.
  EXPECT_EQ(graph.Dist(1, 1200), FragmentGraph::kNotConnected);

  TFragment fragment(sink);

  // Sequences stop at 255 atoms, with their warning; every atom still gets
  // its atom-centred fragment.
  FragmentList sequences, centred;
  fragment.GenerateFragments(large, sequences, 3, 2, 8, false);
  // Past the limit the sequence list stays empty rather than being cut short, and the single
  // warning is what tells the caller why.
  EXPECT_TRUE(sequences.Empty());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Too many atoms for sequence fragments: > 255");
  fragment.GenerateFragments(large, centred, 7, 2, 8, false);
  // One fragment per atom in atom order, so index 1147 is atom 1148, the oxygen checked above with
  // code 8.
  ASSERT_EQ(centred.Count(), 1200u);
  EXPECT_EQ(centred[0], "C(N'CD')");  // closes the first ring with atom 6, which has a double bond
  EXPECT_EQ(centred[1147], "O(C'C')");
  EXPECT_EQ(centred[1199], "C(C')");  // the chain's end

  // 4096 is the smallest size refused.
  const Lines tooLarge = testing::LargeV3000Block(FragmentGraph::kMaxAtoms + 1);
  Failure f = ReadFailure(tooLarge, sink);
  EXPECT_EQ(f.message,
            "V3000 CTAB: 4096 atoms, more than the 4095 a molecule may have for "
            "fragments");
  // The error points at the CTAB's own counts line, index 5, and not at the first atom too many.
  EXPECT_EQ(f.lineIndex, 5);
}

}  // namespace
}  // namespace korvane
