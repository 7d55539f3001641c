// Atom-centred fragments of a molecular graph: neighbour order, the written
// forms, and the atom types of the typed form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MolText.h"
#include "fragments/AtomCentredFragmentGenerator.h"
#include "fragments/FragmentGraph.h"

namespace korvane {
namespace {

using testing::Atoms;
using testing::MolLines;
using testing::RecordingSink;
using testing::TestAtom;
using testing::TestBond;

using Strings = std::vector<std::string>;
using Forms = AtomCentredFragmentGenerator::Forms;
// The written form asked for: &Forms::Atoms (type 4), ::Bonds (5), ::Both
// (6) or ::Typed (7).
using Form = FragmentList* Forms::*;

// The fragments of one form of a freshly read record.
Strings Generate(const std::vector<std::string>& lines, Form form = &Forms::Typed,
                 bool marked = false) {
  // The sink, graph and generator are built anew on each call, so type codes written into the
  // graph for one record cannot reach the next.
  RecordingSink sink;
  FragmentGraph graph(sink);
  AtomCentredFragmentGenerator generator;
  graph.Read(lines);
  FragmentList out;
  Forms forms;
  // The member pointer picks which of the Forms lists gets an address, so one helper serves all
  // four written forms and the result holds the fragments of that form alone.
  forms.*form = &out;
  generator.Generate(graph, forms, marked);
  return out.ToVector();
}

// Atom 1 is the methyl carbon, atom 2 the acid carbon, atom 3 the oxygen on the double bond and
// atom 4 the one on the single bond. Each bond is first atom, second atom, type.
const auto kAceticAcid = MolLines(Atoms({"C", "C", "O", "O"}), {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});

// The name goes into the failure message only. The order of `expected` counts, since whole vectors
// are compared.
struct Case {
  const char* name;
  std::vector<std::string> lines;
  Form form;
  Strings expected;
};

class AtomCentredTable : public ::testing::TestWithParam<Case> {};

TEST_P(AtomCentredTable, ListsOneFragmentPerAtomInAtomOrder) {
  const Case& c = GetParam();
  EXPECT_EQ(Generate(c.lines, c.form), c.expected) << c.name;
}

// Neighbours are written in sorted order, not in atom order. Atom 2 of acetic acid meets C1, then
// O3 by a double bond, then O4 by a single one, yet its fragment is "C(-C'-O'=O')", because "-"
// sorts before "=".
INSTANTIATE_TEST_SUITE_P(
    AtomCentred, AtomCentredTable,
    ::testing::Values(
        Case{"acetic acid atoms",
             kAceticAcid,
             &Forms::Atoms,
             {"C(C')", "C(C'O'O')", "O(C')", "O(C')"}},
        Case{"acetic acid bonds",
             kAceticAcid,
             &Forms::Bonds,
             {"C(-')", "C(-'-'=')", "O(=')", "O(-')"}},
        Case{"acetic acid both",
             kAceticAcid,
             &Forms::Both,
             {"C(-C')", "C(-C'-O'=O')", "O(=C')", "O(-C')"}},
        Case{"acetic acid typed",
             kAceticAcid,
             &Forms::Typed,
             {"C(CO')", "CO(C'O'O')", "O(CO')", "O(CO')"}},
        Case{"carbon dioxide",
             MolLines(Atoms({"O", "C", "O"}), {{1, 2, 2}, {2, 3, 2}}),
             &Forms::Typed,
             {"O(CA')", "CA(O'O')", "O(CA')"}},
        Case{"acetonitrile",
             MolLines(Atoms({"C", "C", "N"}), {{1, 2, 1}, {2, 3, 3}}),
             &Forms::Typed,
             {"C(CN')", "CN(C'N')", "N(CN')"}},
        // The plain carbon (code 6) sorts before the label CD (104).
        Case{"imine",
             MolLines(Atoms({"C", "N", "C"}), {{1, 2, 2}, {2, 3, 1}}),
             &Forms::Typed,
             {"CD(NI')", "NI(C'CD')", "C(NI')"}},
        Case{"azo",
             MolLines(Atoms({"C", "N", "N", "C"}), {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}}),
             &Forms::Typed,
             {"C(NA')", "NA(C'NA')", "NA(C'NA')", "C(NA')"}},
        Case{"benzene",
             MolLines(Atoms({"C", "C", "C", "C", "C", "C"}),
                      {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}}),
             &Forms::Typed, Strings(6, "CB(CB'CB')")},
        Case{"single carbon", MolLines(Atoms({"C"}), {}), &Forms::Typed, {"C()"}},
        Case{"sodium chloride", MolLines(Atoms({"Na", "Cl"}), {}), &Forms::Typed, {"Na()", "Cl()"}},
        // Carbon typing: the first decisive bond in atom-number order wins.
        Case{"C=O then aromatic",
             MolLines(Atoms({"C", "O", "C"}), {{1, 2, 2}, {1, 3, 4}}),
             &Forms::Typed,
             {"CB(O'CB')", "O(CB')", "CB(CB')"}},
        Case{"nitrile first",
             MolLines(Atoms({"C", "N", "C"}), {{1, 2, 3}, {1, 3, 2}}),
             &Forms::Typed,
             {"CN(N'CD')", "N(CN')", "CD(CN')"}},
        Case{"C=O and C=C",
             MolLines(Atoms({"C", "O", "C"}), {{1, 2, 2}, {1, 3, 2}}),
             &Forms::Typed,
             {"CA(O'CD')", "O(CA')", "CD(CA')"}},
        Case{"C=C and C=O",
             MolLines(Atoms({"C", "C", "O"}), {{1, 2, 2}, {1, 3, 2}}),
             &Forms::Typed,
             {"CA(O'CD')", "CD(CA')", "O(CA')"}},
        // A bond with a blank type joins atoms for sequences, not for neighbours.
        Case{"blank bond type",
             MolLines(Atoms({"C", "O"}), {{1, 2, 0}}),
             &Forms::Typed,
             {"C()", "O()"}}));

// Typing works in place: the diagonal cell of an atom holds its element code after reading and its
// type code after the typed form. Here atom 1 stays 6 and atom 3 stays 8, while atom 2 goes from 6
// to the carbonyl code.
TEST(AtomCentredFragments, TypingWritesTheTypeCodesIntoTheGraph) {
  RecordingSink sink;
  FragmentGraph graph(sink);
  AtomCentredFragmentGenerator generator;
  graph.Read(kAceticAcid);
  FragmentList out;
  generator.Generate(graph, {.Typed = &out}, false);
  EXPECT_EQ(graph.Bonds(1, 1), 6);
  EXPECT_EQ(graph.Bonds(2, 2), AtomCentredFragmentGenerator::kTypeCarbonyl);
  EXPECT_EQ(graph.Bonds(3, 3), 8);
  // The untyped forms leave the codes as read.
  graph.Read(kAceticAcid);
  // The record has to be read again first, because the typed run above has overwritten the code of
  // atom 2 and the check for 6 would meet that old value.
  generator.Generate(graph, {.Atoms = &out, .Bonds = &out, .Both = &out}, false);
  EXPECT_EQ(graph.Bonds(2, 2), 6);
}

// The second value of a TestAtom is its mark, and 0 means unmarked. Atom 2 alone is marked here,
// so one fragment comes back, and its unmarked neighbours 1 and 3 are still listed inside it.
TEST(AtomCentredFragments, MarkedOnlyKeepsMarkedCentres) {
  std::vector<TestAtom> atoms = {{"C", 0}, {"N", 7}, {"C", 0}, {"O", 0}};
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
  EXPECT_EQ(Generate(lines, &Forms::Typed, true), (Strings{"N(C'C')"}));
}

TEST(AtomCentredFragments, MarkedOnlyStillTypesEveryAtom) {
  // The carbonyl carbon is not a centre, but its neighbour sees it typed.
  std::vector<TestAtom> atoms = {{"C", 7}, {"C", 0}, {"O", 0}};
  // Were typing limited to marked atoms, atom 2 would keep its plain carbon label and the fragment
  // would read "C(C')".
  auto lines = MolLines(atoms, {{1, 2, 1}, {2, 3, 2}});
  EXPECT_EQ(Generate(lines, &Forms::Typed, true), (Strings{"C(CO')"}));
}

TEST(AtomCentredFragments, HaveNoLimitOnAtomsOrNeighbours) {
  // Beyond the 255 atoms of the sequences.
  std::vector<TestAtom> atoms(256, TestAtom{"C", 0});
  // A chain: 255 bonds join the 256 atoms, and one fragment per atom is expected.
  std::vector<TestBond> bonds;
  for (int k = 1; k < 256; ++k)
    bonds.push_back({k, k + 1, 1});
  EXPECT_EQ(Generate(MolLines(atoms, bonds)).size(), 256u);
  std::vector<TestBond> star;
  for (int k = 2; k <= 20; ++k)
    star.push_back({1, k, 1});
  // Atom 1 is bonded to atoms 2 to 20, so the first fragment must list 19 neighbours, with none
  // cut off or merged.
  auto crowded = MolLines(std::vector<TestAtom>(20, TestAtom{"C", 0}), star);
  std::string expected = "C(";
  for (int k = 0; k < 19; ++k)
    expected += "C'";
  EXPECT_EQ(Generate(crowded)[0], expected + ")");
}

}  // namespace
}  // namespace korvane
