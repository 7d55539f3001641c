// Shortest-path sequences of a molecular graph: the pairs a window selects,
// the path each pair keeps, the direction it is written in, and the limits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/FragmentGraph.h"
#include "fragments/SequenceFragmentGenerator.h"

namespace korvane {
namespace {

using testing::Atoms;
using testing::MolLines;
using testing::RecordingSink;
using testing::TestAtom;
using testing::TestBond;

using Strings = std::vector<std::string>;
using Forms = SequenceFragmentGenerator::Forms;
// The written form asked for: &Forms::Atoms (type 1), ::Bonds (2), ::Both (3).
using Form = FragmentList* Forms::*;

// The sequences of one form of a freshly read record.
Strings Generate(const std::vector<std::string>& lines, Form form = &Forms::Both,
                 int minAtoms = 2, int maxAtoms = 8, bool marked = false,
                 RecordingSink* sink = nullptr) {
  RecordingSink local;
  FragmentGraph graph(sink ? *sink : local);
  SequenceFragmentGenerator generator(sink ? *sink : local);
  graph.Read(lines);
  FragmentList out;
  Forms forms;
  forms.*form = &out;
  generator.Generate(graph, forms, static_cast<std::uint8_t>(minAtoms),
                     static_cast<std::uint8_t>(maxAtoms), marked);
  return out.ToVector();
}

const auto kEthanol = MolLines(Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}});
const auto kAceticAcid = MolLines(Atoms({"C", "C", "O", "O"}), {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});

struct Case {
  const char* name;
  std::vector<std::string> lines;
  Form form;
  Strings expected;
};

class SequenceTable : public ::testing::TestWithParam<Case> {};

TEST_P(SequenceTable, ListsTheSequencesInGenerationOrder) {
  const Case& c = GetParam();
  EXPECT_EQ(Generate(c.lines, c.form), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SequenceTable,
    ::testing::Values(
        Case{"ethanol atoms", kEthanol, &Forms::Atoms, {"CC", "CO", "CCO"}},
        Case{"ethanol bonds", kEthanol, &Forms::Bonds, {"-", "-", "--"}},
        Case{"ethanol both", kEthanol, &Forms::Both, {"C-C", "C-O", "C-C-O"}},
        Case{"acetic acid",
             kAceticAcid,
             &Forms::Both,
             {"C-C", "C=O", "C-O", "C-C-O", "C-C=O", "O-C=O"}},
        // The orientation compares decimal codes: Cl (17) before C (6).
        Case{"C Cl atoms", MolLines(Atoms({"C", "Cl"}), {{1, 2, 1}}), &Forms::Atoms, {"ClC"}},
        Case{"Cl C atoms", MolLines(Atoms({"Cl", "C"}), {{1, 2, 1}}), &Forms::Atoms, {"ClC"}},
        Case{"C Cl both", MolLines(Atoms({"C", "Cl"}), {{1, 2, 1}}), &Forms::Both, {"Cl-C"}},
        Case{"Cl C both", MolLines(Atoms({"Cl", "C"}), {{1, 2, 1}}), &Forms::Both, {"Cl-C"}},
        // Codes of three digits enter with their first two: 104 as "10", so
        // CD-C keys "10" "1" "6" against "6" "1" "10".
        Case{"label codes", MolLines(Atoms({"C", "CD"}), {{1, 2, 1}}), &Forms::Both, {"CD-C"}},
        Case{"hydrogen", MolLines(Atoms({"H", "CD"}), {{1, 2, 1}}), &Forms::Both, {"CD-H"}},
        Case{"six ring",
             MolLines(Atoms({"C", "N", "C", "C", "C", "C"}),
                      {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}}),
             &Forms::Both,
             // Distance 1, 2, 3 in the order of the unstable selection sort;
             // the last is 4-1, via 3 and 2 rather than 5 and 6.
             {"C-N", "C-N", "C-C", "C-C", "C-C", "C-C", "C-C-C", "C-C-C", "C-C-N", "C-C-N", "C-C-C",
              "C-N-C", "C-C-N-C", "C-C-C-N", "C-C-N-C"}},
        Case{"single atom", MolLines(Atoms({"C"}), {}), &Forms::Both, {}},
        Case{"salt", MolLines(Atoms({"Na", "Cl"}), {}), &Forms::Both, {}},
        Case{"two components",
             MolLines(Atoms({"C", "O", "Na"}), {{1, 2, 1}}),
             &Forms::Both,
             {"C-O"}}));

TEST(SequenceFragments, EveryFormAskedForGetsTheSamePairsInTheSameOrder) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  SequenceFragmentGenerator generator(sink);
  graph.Read(kAceticAcid);
  FragmentList atoms, bonds, both;
  ASSERT_TRUE(generator.Generate(graph, {&atoms, &bonds, &both}, 2, 8, false));
  EXPECT_EQ(atoms.ToVector(), (Strings{"CC", "CO", "CO", "CCO", "CCO", "OCO"}));
  EXPECT_EQ(bonds.ToVector(), (Strings{"-", "=", "-", "--", "-=", "-="}));
  EXPECT_EQ(both.ToVector(), (Strings{"C-C", "C=O", "C-O", "C-C-O", "C-C=O", "O-C=O"}));
}

TEST(SequenceFragments, SixRingPairKeepsThePathThroughLowerNumbers) {
  auto ring = MolLines(Atoms({"C", "N", "C", "C", "C", "C"}),
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}});
  RecordingSink sink;
  FragmentGraph graph(sink);
  SequenceFragmentGenerator generator(sink);
  graph.Read(ring);
  FragmentList out;
  generator.Generate(graph, {.Both = &out}, 4, 4, false);
  // Pairs (4,1), (5,2), (6,3); 4-1 runs 4, 3, 2, 1 and not 4, 5, 6, 1.
  EXPECT_EQ(out.ToVector(), (Strings{"C-C-N-C", "C-C-C-N", "C-C-N-C"}));
  EXPECT_EQ(graph.Dist(4, 1), 3);
  EXPECT_EQ(graph.NextAtom(4, 1), 3);
  EXPECT_EQ(graph.NextAtom(3, 1), 2);
}

TEST(SequenceFragments, BlankBondTypeStillConnectsAtoms) {
  // with the empty bond symbol between them
  EXPECT_EQ(Generate(MolLines(Atoms({"C", "O"}), {{1, 2, 0}})), Strings{"CO"});
}

TEST(SequenceFragments, CodesWithoutASymbolWriteNothing) {
  // An atom line too short for a symbol gives code 112, which has none.
  auto lines = MolLines(Atoms({"C", "C"}), {{1, 2, 1}});
  lines[5] = "    0.0000    0.0000    0.0000";
  EXPECT_EQ(Generate(lines), Strings{"-C"});
  // A bond code of the table without a symbol (33) writes nothing; codes
  // beyond the table are refused when the block is read (FragmentGraph).
  EXPECT_EQ(Generate(MolLines(Atoms({"C", "C", "O"}), {{1, 2, 81}, {2, 3, 33}}), &Forms::Both, 2,
                     2),
            (Strings{"C1C", "CO"}));
}

TEST(SequenceFragments, AtomWindowSelectsPairsByDistance) {
  // Propane-1-ol: three carbons and an oxygen in a chain.
  auto lines = MolLines(Atoms({"C", "C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  EXPECT_EQ(Generate(lines, &Forms::Both, 2, 2), (Strings{"C-C", "C-C", "C-O"}));  // one per bond
  EXPECT_EQ(Generate(lines, &Forms::Both, 4, 4), (Strings{"C-C-C-O"}));
  EXPECT_EQ(Generate(lines, &Forms::Both, 5, 4), Strings{});
}

TEST(SequenceFragments, MarkedOnlyKeepsPairsWithAMarkedEnd) {
  std::vector<TestAtom> atoms = {{"C", 0}, {"N", 7}, {"C", 0}, {"O", 0}};
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  // Pairs (2,1), (3,2), (4,2); the pair (4,1) runs through N but ends on neither.
  EXPECT_EQ(Generate(lines, &Forms::Both, 2, 8, true), (Strings{"C-N", "C-N", "N-C-O"}));
}

// A star of k leaves around one carbon has k + k(k-1)/2 pairs within two
// bonds; small chains and lone bonds add 3 and 1 each.
std::vector<std::string> ManyPairs(int starLeaves, std::vector<int> chains) {
  std::vector<TestAtom> atoms = {{"C", 0}};
  std::vector<TestBond> bonds;
  for (int k = 0; k < starLeaves; ++k) {
    atoms.push_back({"C", 0});
    bonds.push_back({1, static_cast<int>(atoms.size()), 1});
  }
  for (int length : chains) {
    atoms.push_back({"O", 0});
    for (int k = 1; k < length; ++k) {
      atoms.push_back({"O", 0});
      int last = static_cast<int>(atoms.size());
      bonds.push_back({last - 1, last, 1});
    }
  }
  return MolLines(atoms, bonds);
}

TEST(SequenceFragments, SixThousandPairsAreTheLimit) {
  RecordingSink sink;
  // 109 + 5886 + 3 + 1 + 1 = 6000 pairs.
  auto exact = ManyPairs(109, {3, 2, 2});
  EXPECT_EQ(Generate(exact, &Forms::Both, 2, 8, false, &sink).size(), 6000u);
  EXPECT_TRUE(sink.messages.empty());

  // 109 + 5886 + 6 = 6001 pairs: a warning and no sequences at all.
  auto over = ManyPairs(109, {4});
  FragmentGraph graph(sink);
  SequenceFragmentGenerator generator(sink);
  graph.Read(over);
  FragmentList out;
  out.Add("old");
  EXPECT_FALSE(generator.Generate(graph, {.Both = &out}, 2, 8, false));
  EXPECT_EQ(out.ToVector(), Strings{"old"});
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].kind, MessageSink::Kind::Warning);
  EXPECT_EQ(sink.messages[0].text, "Too many molecular fragments: > 6000");
}

TEST(SequenceFragments, MoleculesBeyondTheAtomLimitGetAWarningAndNoSequences) {
  std::vector<TestAtom> atoms(256, TestAtom{"C", 0});
  std::vector<TestBond> bonds;
  for (int k = 1; k < 256; ++k)
    bonds.push_back({k, k + 1, 1});
  auto lines = MolLines(atoms, bonds);
  RecordingSink sink;
  EXPECT_TRUE(Generate(lines, &Forms::Both, 2, 8, false, &sink).empty());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Too many atoms for sequence fragments: > 255");
}

TEST(SequenceFragments, PathsLongerThanTheKeysAreWrittenWhole) {
  // 20 atoms in a chain: the ends are 19 bonds apart, longer than the keys.
  std::vector<TestAtom> atoms(20, TestAtom{"C", 0});
  atoms[0].symbol = "O";
  std::vector<TestBond> bonds;
  for (int k = 1; k < 20; ++k)
    bonds.push_back({k, k + 1, 1});
  auto lines = MolLines(atoms, bonds);
  Strings all = Generate(lines, &Forms::Atoms, 20, 20);
  ASSERT_EQ(all.size(), 1u);
  // Keys "66...68" against "866...6": the carbon end comes first.
  EXPECT_EQ(all[0], std::string(19, 'C') + "O");
}

TEST(SequenceFragments, EndsThatDifferOnlyBeyondTheKeysKeepTheWrittenDirection) {
  // 70 atoms in a chain, the nitrogen 34th from one end and 37th from the
  // other: both keys are thirty "6"s, so the path is not turned.
  std::vector<TestAtom> atoms(70, TestAtom{"C", 0});
  atoms[33].symbol = "N";
  std::vector<TestBond> bonds;
  for (int k = 1; k < 70; ++k)
    bonds.push_back({k, k + 1, 1});
  Strings all = Generate(MolLines(atoms, bonds), &Forms::Atoms, 70, 70);
  ASSERT_EQ(all.size(), 1u);
  // The pair runs from the larger atom number to the smaller.
  EXPECT_EQ(all[0], std::string(36, 'C') + "N" + std::string(33, 'C'));
}

// The shortest-path loop as plainly as it reads: k outermost, pairwise
// different indices, unconnected pairs skipped, strictly shorter paths only.
TEST(SequenceFragments, ShortestPathsMatchTheDirectLoop) {
  std::mt19937 random(99);
  RecordingSink sink;
  FragmentGraph graph(sink);
  SequenceFragmentGenerator generator(sink);
  FragmentList out;
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(random() % 60);
    std::vector<TestAtom> atoms(static_cast<std::size_t>(n), TestAtom{"C", 0});
    std::vector<TestBond> bonds;
    const int bondCount = static_cast<int>(random() % static_cast<unsigned>(2 * n));
    for (int b = 0; b < bondCount; ++b) {
      int x = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
      int y = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
      if (x != y)
        bonds.push_back({x, y, static_cast<int>(random() % 3)});
    }
    auto lines = MolLines(atoms, bonds);
    graph.Read(lines);
    std::vector<std::vector<int>> dist(n + 1, std::vector<int>(n + 1));
    std::vector<std::vector<int>> next(n + 1, std::vector<int>(n + 1));
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        dist[i][j] = graph.Dist(i, j);
        next[i][j] = graph.NextAtom(i, j);
      }
    }
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          if (i == j || i == k || j == k)
            continue;
          if (dist[i][k] == 1001 || dist[k][j] == 1001)
            continue;
          if (dist[i][k] + dist[k][j] < dist[i][j]) {
            dist[i][j] = dist[i][k] + dist[k][j];
            next[i][j] = next[i][k];
          }
        }
    out.Clear();
    generator.Generate(graph, {.Both = &out}, 2, 8, false);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        ASSERT_EQ(graph.Dist(i, j), dist[i][j]) << round << ": " << i << "," << j;
        ASSERT_EQ(graph.NextAtom(i, j), next[i][j]) << round << ": " << i << "," << j;
      }
    }
  }
}

}  // namespace
}  // namespace korvane
