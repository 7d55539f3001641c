#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/PairOrder.h"
#include "fragments/TFragment.h"

namespace korvane {
namespace {

using testing::Atoms;
using testing::MolLines;
using testing::RecordingSink;
using testing::TestAtom;
using testing::TestBond;

using Strings = std::vector<std::string>;

Strings Generate(const std::vector<std::string>& lines, int type, int minAtoms = 2,
                 int maxAtoms = 8, bool marked = false, RecordingSink* sink = nullptr) {
  RecordingSink local;
  TFragment fragment(sink ? *sink : local);
  FragmentList out;
  fragment.GenerateFragments(lines, out, type, static_cast<std::uint8_t>(minAtoms),
                             static_cast<std::uint8_t>(maxAtoms), marked);
  return out.ToVector();
}

const auto kEthanol = MolLines(Atoms({"C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}});
const auto kAceticAcid = MolLines(Atoms({"C", "C", "O", "O"}), {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});

struct Case {
  const char* name;
  std::vector<std::string> lines;
  int type;
  Strings expected;
};

class FragmentTable : public ::testing::TestWithParam<Case> {};

TEST_P(FragmentTable, ListsTheFragmentsInGenerationOrder) {
  const Case& c = GetParam();
  EXPECT_EQ(Generate(c.lines, c.type), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FragmentTable,
    ::testing::Values(
        Case{"ethanol atoms", kEthanol, 1, {"CC", "CO", "CCO"}},
        Case{"ethanol bonds", kEthanol, 2, {"-", "-", "--"}},
        Case{"ethanol both", kEthanol, 3, {"C-C", "C-O", "C-C-O"}},
        Case{"acetic acid", kAceticAcid, 3, {"C-C", "C=O", "C-O", "C-C-O", "C-C=O", "O-C=O"}},
        // The orientation compares decimal codes: Cl (17) before C (6).
        Case{"C Cl atoms", MolLines(Atoms({"C", "Cl"}), {{1, 2, 1}}), 1, {"ClC"}},
        Case{"Cl C atoms", MolLines(Atoms({"Cl", "C"}), {{1, 2, 1}}), 1, {"ClC"}},
        Case{"C Cl both", MolLines(Atoms({"C", "Cl"}), {{1, 2, 1}}), 3, {"Cl-C"}},
        Case{"Cl C both", MolLines(Atoms({"Cl", "C"}), {{1, 2, 1}}), 3, {"Cl-C"}},
        // Codes of three digits enter with their first two: 104 as "10", so
        // CD-C keys "10" "1" "6" against "6" "1" "10".
        Case{"label codes", MolLines(Atoms({"C", "CD"}), {{1, 2, 1}}), 3, {"CD-C"}},
        Case{"hydrogen", MolLines(Atoms({"H", "CD"}), {{1, 2, 1}}), 3, {"CD-H"}},
        Case{"six ring",
             MolLines(Atoms({"C", "N", "C", "C", "C", "C"}),
                      {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}}),
             3,
             // Distance 1, 2, 3 in the order of the unstable selection sort;
             // the last is 4-1, via 3 and 2 rather than 5 and 6.
             {"C-N", "C-N", "C-C", "C-C", "C-C", "C-C", "C-C-C", "C-C-C", "C-C-N", "C-C-N", "C-C-C",
              "C-N-C", "C-C-N-C", "C-C-C-N", "C-C-N-C"}},
        Case{"single atom", MolLines(Atoms({"C"}), {}), 3, {}},
        Case{"salt", MolLines(Atoms({"Na", "Cl"}), {}), 3, {}},
        Case{"two components", MolLines(Atoms({"C", "O", "Na"}), {{1, 2, 1}}), 3, {"C-O"}}));

INSTANTIATE_TEST_SUITE_P(
    AtomCentred, FragmentTable,
    ::testing::Values(
        Case{"acetic acid atoms", kAceticAcid, 4, {"C(C')", "C(C'O'O')", "O(C')", "O(C')"}},
        Case{"acetic acid bonds", kAceticAcid, 5, {"C(-')", "C(-'-'=')", "O(=')", "O(-')"}},
        Case{"acetic acid both", kAceticAcid, 6, {"C(-C')", "C(-C'-O'=O')", "O(=C')", "O(-C')"}},
        Case{"acetic acid typed", kAceticAcid, 7, {"C(CO')", "CO(C'O'O')", "O(CO')", "O(CO')"}},
        Case{"carbon dioxide",
             MolLines(Atoms({"O", "C", "O"}), {{1, 2, 2}, {2, 3, 2}}),
             7,
             {"O(CA')", "CA(O'O')", "O(CA')"}},
        Case{"acetonitrile",
             MolLines(Atoms({"C", "C", "N"}), {{1, 2, 1}, {2, 3, 3}}),
             7,
             {"C(CN')", "CN(C'N')", "N(CN')"}},
        // The plain carbon (code 6) sorts before the label CD (104).
        Case{"imine",
             MolLines(Atoms({"C", "N", "C"}), {{1, 2, 2}, {2, 3, 1}}),
             7,
             {"CD(NI')", "NI(C'CD')", "C(NI')"}},
        Case{"azo",
             MolLines(Atoms({"C", "N", "N", "C"}), {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}}),
             7,
             {"C(NA')", "NA(C'NA')", "NA(C'NA')", "C(NA')"}},
        Case{"benzene",
             MolLines(Atoms({"C", "C", "C", "C", "C", "C"}),
                      {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}}),
             7, Strings(6, "CB(CB'CB')")},
        Case{"single carbon", MolLines(Atoms({"C"}), {}), 7, {"C()"}},
        Case{"sodium chloride", MolLines(Atoms({"Na", "Cl"}), {}), 7, {"Na()", "Cl()"}},
        // Carbon typing: the first decisive bond in atom-number order wins.
        Case{"C=O then aromatic",
             MolLines(Atoms({"C", "O", "C"}), {{1, 2, 2}, {1, 3, 4}}),
             7,
             {"CB(O'CB')", "O(CB')", "CB(CB')"}},
        Case{"nitrile first",
             MolLines(Atoms({"C", "N", "C"}), {{1, 2, 3}, {1, 3, 2}}),
             7,
             {"CN(N'CD')", "N(CN')", "CD(CN')"}},
        Case{"C=O and C=C",
             MolLines(Atoms({"C", "O", "C"}), {{1, 2, 2}, {1, 3, 2}}),
             7,
             {"CA(O'CD')", "O(CA')", "CD(CA')"}},
        Case{"C=C and C=O",
             MolLines(Atoms({"C", "C", "O"}), {{1, 2, 2}, {1, 3, 2}}),
             7,
             {"CA(O'CD')", "CD(CA')", "O(CA')"}},
        // A bond with a blank type joins atoms for sequences, not for neighbours.
        Case{"blank bond type", MolLines(Atoms({"C", "O"}), {{1, 2, 0}}), 7, {"C()", "O()"}}));

TEST(SequenceFragments, SixRingPairKeepsThePathThroughLowerNumbers) {
  auto ring = MolLines(Atoms({"C", "N", "C", "C", "C", "C"}),
                       {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}});
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  fragment.GenerateFragments(ring, out, 3, 4, 4, false);
  // Pairs (4,1), (5,2), (6,3); 4-1 runs 4, 3, 2, 1 and not 4, 5, 6, 1.
  EXPECT_EQ(out.ToVector(), (Strings{"C-C-N-C", "C-C-C-N", "C-C-N-C"}));
  EXPECT_EQ(fragment.Dist(4, 1), 3);
  EXPECT_EQ(fragment.NextAtom(4, 1), 3);
  EXPECT_EQ(fragment.NextAtom(3, 1), 2);
}

TEST(SequenceFragments, BlankBondTypeStillConnectsAtoms) {
  // with the empty bond symbol between them
  EXPECT_EQ(Generate(MolLines(Atoms({"C", "O"}), {{1, 2, 0}}), 3), Strings{"CO"});
}

TEST(SequenceFragments, AtomWindowSelectsPairsByDistance) {
  // Propane-1-ol: three carbons and an oxygen in a chain.
  auto lines = MolLines(Atoms({"C", "C", "C", "O"}), {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  EXPECT_EQ(Generate(lines, 3, 2, 2), (Strings{"C-C", "C-C", "C-O"}));  // one per bond
  EXPECT_EQ(Generate(lines, 3, 4, 4), (Strings{"C-C-C-O"}));
  EXPECT_EQ(Generate(lines, 3, 5, 4), Strings{});
}

TEST(SequenceFragments, MarkedOnlyKeepsPairsWithAMarkedEnd) {
  std::vector<TestAtom> atoms = {{"C", 0}, {"N", 7}, {"C", 0}, {"O", 0}};
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  // Pairs (2,1), (3,2), (4,2); the pair (4,1) runs through N but ends on neither.
  EXPECT_EQ(Generate(lines, 3, 2, 8, true), (Strings{"C-N", "C-N", "N-C-O"}));
  EXPECT_EQ(Generate(lines, 7, 2, 8, true), (Strings{"N(C'C')"}));
}

TEST(AtomCentredFragments, MarkedOnlyStillTypesEveryAtom) {
  // The carbonyl carbon is not a centre, but its neighbour sees it typed.
  std::vector<TestAtom> atoms = {{"C", 7}, {"C", 0}, {"O", 0}};
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 2}});
  EXPECT_EQ(Generate(lines, 7, 2, 8, true), (Strings{"C(CO')"}));
}

TEST(GenerateFragments, UnknownTypeLeavesOutputAlone) {
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  out.Add("kept");
  for (int type : {0, 8, 200}) {
    fragment.GenerateFragments(kEthanol, out, type, 2, 8, false);
    EXPECT_EQ(out.ToVector(), Strings{"kept"});
  }
  EXPECT_EQ(fragment.AtomCount(), 3);  // the molecule was read all the same
}

TEST(GenerateFragments, ReplacesOutputAndReusesOneObjectPerRecord) {
  RecordingSink sink;
  TFragment fragment(sink);
  FragmentList out;
  fragment.GenerateFragments(kAceticAcid, out, 3, 2, 8, false);
  fragment.GenerateFragments(kAceticAcid, out, 7, 2, 8, false);
  EXPECT_EQ(out.ToVector(), (Strings{"C(CO')", "CO(C'O'O')", "O(CO')", "O(CO')"}));
  // The typed codes of the type 7 call are gone at the next read.
  fragment.Reset();
  fragment.GenerateFragments(kEthanol, out, 3, 2, 8, false);
  EXPECT_EQ(out.ToVector(), (Strings{"C-C", "C-O", "C-C-O"}));
  EXPECT_TRUE(sink.messages.empty());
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
  EXPECT_EQ(Generate(exact, 3, 2, 8, false, &sink).size(), 6000u);
  EXPECT_TRUE(sink.messages.empty());

  // 109 + 5886 + 6 = 6001 pairs: a warning and no sequences at all.
  auto over = ManyPairs(109, {4});
  TFragment fragment(sink);
  FragmentList out;
  out.Add("old");
  fragment.GenerateFragments(over, out, 3, 2, 8, false);
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(fragment.ErrorFlag(), 1);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].kind, MessageSink::Kind::Warning);
  EXPECT_EQ(sink.messages[0].text, "Too many molecular fragments: > 6000");

  // The typed fragments of the same record are not affected.
  fragment.GenerateFragments(over, out, 7, 2, 8, false);
  EXPECT_EQ(out.Count(), 114u);
  EXPECT_EQ(fragment.ErrorFlag(), 0);  // reading again clears it
}

TEST(SequenceFragments, MoleculesBeyondTheAtomLimitGetAWarningAndNoSequences) {
  std::vector<TestAtom> atoms(256, TestAtom{"C", 0});
  std::vector<TestBond> bonds;
  for (int k = 1; k < 256; ++k)
    bonds.push_back({k, k + 1, 1});
  auto lines = MolLines(atoms, bonds);
  RecordingSink sink;
  EXPECT_TRUE(Generate(lines, 3, 2, 8, false, &sink).empty());
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Too many atoms for sequence fragments: > 255");
  // Atom-centred fragments have no such limit, nor one on neighbours.
  EXPECT_EQ(Generate(lines, 7).size(), 256u);
  std::vector<TestBond> star;
  for (int k = 2; k <= 20; ++k)
    star.push_back({1, k, 1});
  auto crowded = MolLines(std::vector<TestAtom>(20, TestAtom{"C", 0}), star);
  std::string expected = "C(";
  for (int k = 0; k < 19; ++k)
    expected += "C'";
  EXPECT_EQ(Generate(crowded, 7)[0], expected + ")");
}

TEST(SequenceFragments, PathsLongerThanTheKeysAreWrittenWhole) {
  // 20 atoms in a chain: the ends are 19 bonds apart, longer than the keys.
  std::vector<TestAtom> atoms(20, TestAtom{"C", 0});
  atoms[0].symbol = "O";
  std::vector<TestBond> bonds;
  for (int k = 1; k < 20; ++k)
    bonds.push_back({k, k + 1, 1});
  auto lines = MolLines(atoms, bonds);
  Strings all = Generate(lines, 1, 20, 20);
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
  Strings all = Generate(MolLines(atoms, bonds), 1, 70, 70);
  ASSERT_EQ(all.size(), 1u);
  // The pair runs from the larger atom number to the smaller.
  EXPECT_EQ(all[0], std::string(36, 'C') + "N" + std::string(33, 'C'));
}

// The shortest-path loop as plainly as it reads: k outermost, pairwise
// different indices, unconnected pairs skipped, strictly shorter paths only.
TEST(SequenceFragments, ShortestPathsMatchTheDirectLoop) {
  std::mt19937 random(99);
  RecordingSink sink;
  TFragment fragment(sink);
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
    fragment.ReadMolecule(lines);
    std::vector<std::vector<int>> dist(n + 1, std::vector<int>(n + 1));
    std::vector<std::vector<int>> next(n + 1, std::vector<int>(n + 1));
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        dist[i][j] = fragment.Dist(i, j);
        next[i][j] = fragment.NextAtom(i, j);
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
    fragment.GenerateFragments(lines, out, 3, 2, 8, false);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        ASSERT_EQ(fragment.Dist(i, j), dist[i][j]) << round << ": " << i << "," << j;
        ASSERT_EQ(fragment.NextAtom(i, j), next[i][j]) << round << ": " << i << "," << j;
      }
    }
  }
}

// The selection sort the pair order must reproduce, as plainly as it reads.
std::vector<int> SelectionSorted(std::vector<int> keys, std::vector<int>& ids) {
  for (std::size_t p = 0; p + 1 < keys.size(); ++p) {
    std::size_t m = p;
    for (std::size_t q = p + 1; q < keys.size(); ++q)
      if (keys[q] < keys[m])
        m = q;
    std::swap(keys[p], keys[m]);
    std::swap(ids[p], ids[m]);
  }
  return keys;
}

TEST(PairOrder, MatchesTheSelectionSortExactly) {
  std::mt19937 random(12345);
  std::vector<std::size_t> positions;
  for (int round = 0; round < 500; ++round) {
    std::size_t count = random() % 200;
    int range = 1 + static_cast<int>(random() % 9);
    std::vector<int> keys(count);
    for (int& k : keys)
      k = 1 + static_cast<int>(random() % static_cast<unsigned>(range));
    std::vector<int> expectedIds(count);
    for (std::size_t i = 0; i < count; ++i)
      expectedIds[i] = static_cast<int>(i);
    std::vector<int> ids = expectedIds;
    std::vector<int> sortedKeys = keys;
    SelectionSorted(sortedKeys, expectedIds);

    OrderLikeSelectionSort(
        count, [&](std::size_t p) { return keys[p]; },
        [&](std::size_t a, std::size_t b) {
          std::swap(keys[a], keys[b]);
          std::swap(ids[a], ids[b]);
        },
        positions);
    ASSERT_EQ(ids, expectedIds) << "round " << round;
  }
}

}  // namespace
}  // namespace korvane
