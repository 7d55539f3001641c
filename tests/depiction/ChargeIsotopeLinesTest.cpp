// Charges, radicals and isotopes written as "M  CHG", "M  RAD" and "M  ISO"
// lines are drawn as the atom block's own codes are, and a block laid out
// afresh shows the hydrogens of its heteroatoms in their labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DepictionTestSupport.h"
#include "depiction/TMolDrawing.h"
#include "rdkit/RdkitLayout.h"

namespace korvane {
namespace {

using testing::CountColour;
using testing::CountNonWhite;
using testing::RecordingSink;
using Lines = std::vector<std::string>;

// Nitrobenzoate drawn flat: a nitro group (N+ and O-) and a carboxylate
// (O-) on a benzene ring. `atomBlock` puts the charges in the atom block's
// charge column, otherwise they come from one "M  CHG" line.
Lines Nitrobenzoate(bool atomBlock) {
  const char* n = atomBlock ? "  3" : "  0";
  const char* o = atomBlock ? "  5" : "  0";
  Lines lines = {
      "nitrobenzoate",
      "  hand-written",
      "",
      " 12 12  0  0  0  0  0  0  0  0999 V2000",
      "    0.0000    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
      "    1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
      "    1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
      "    0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
      "   -1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
      "   -1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
      std::string("    0.0000    2.8000    0.0000 N   0") + n + "  0  0  0  0  0  0  0  0  0  0",
      "    1.2124    3.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
      std::string("   -1.2124    3.5000    0.0000 O   0") + o + "  0  0  0  0  0  0  0  0  0  0",
      "    0.0000   -2.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
      "    1.2124   -3.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
      std::string("   -1.2124   -3.5000    0.0000 O   0") + o + "  0  0  0  0  0  0  0  0  0  0",
      "  1  2  2  0",
      "  2  3  1  0",
      "  3  4  2  0",
      "  4  5  1  0",
      "  5  6  2  0",
      "  6  1  1  0",
      "  1  7  1  0",
      "  7  8  2  0",
      "  7  9  1  0",
      "  4 10  1  0",
      " 10 11  2  0",
      " 10 12  1  0",
  };
  if (!atomBlock)
    lines.push_back("M  CHG  3   7   1   9  -1  12  -1");
  lines.push_back("M  END");
  return lines;
}

Lines WithoutCharges() {
  Lines lines = Nitrobenzoate(false);
  lines.erase(lines.end() - 2);
  return lines;
}

QImage Draw(const Lines& lines, const std::vector<std::uint8_t>& hydrogens = {}) {
  RecordingSink sink;
  TMolDrawing d;
  d.SetMessageSink(&sink);
  d.UseWindowSettings();
  d.LoadFromLines(lines);
  EXPECT_TRUE(d.HasMolecule());
  d.ShowHydrogens(hydrogens);
  d.RebuildBuffer(428, 362);
  EXPECT_TRUE(sink.messages.empty());
  return d.Buffer();
}

TEST(PropertyLines, ChargesFromChgLinesDrawExactlyAsAtomBlockCodes) {
  const QImage fromLines = Draw(Nitrobenzoate(false));
  const QImage fromAtomBlock = Draw(Nitrobenzoate(true));
  const QImage neutral = Draw(WithoutCharges());
  EXPECT_EQ(fromLines, fromAtomBlock);
  // The marks are there: the drawings differ from the neutral one only near
  // the three charged atoms (their marks sit up and right of the label).
  ASSERT_NE(fromLines, neutral);
  TMolDrawing layout;
  layout.LoadFromLines(Nitrobenzoate(false));
  layout.RebuildBuffer(428, 362);
  int outside = 0;
  for (int y = 0; y < 362; ++y) {
    for (int x = 0; x < 428; ++x) {
      if (fromLines.pixel(x, y) == neutral.pixel(x, y))
        continue;
      bool near = false;
      for (int atom : {6, 8, 11})
        near = near || (std::abs(x - layout.ScreenX[atom]) < 25 &&
                        std::abs(y - layout.ScreenY[atom]) < 25);
      if (!near)
        ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
}

TEST(PropertyLines, ModelReadsChargeRadicalAndIsotopeLines) {
  struct Case {
    const char* name;
    Lines extra;
    std::vector<std::int8_t> charge;
    std::vector<std::int32_t> mass;
  };
  // Atom 1 has the atom block's +1; a CHG or RAD line replaces every charge
  // of the atom block, an ISO line leaves it.
  const std::vector<Case> cases = {
      {"no lines", {}, {3, 0, 0}, {0, 0, 0}},
      {"chg", {"M  CHG  1   2  -1"}, {0, 5, 0}, {0, 0, 0}},
      {"rad", {"M  RAD  1   3   2"}, {0, 0, 4}, {0, 0, 0}},
      {"iso", {"M  ISO  2   2  13   3  18"}, {3, 0, 0}, {0, 13, 18}},
      {"two chg lines", {"M  CHG  1   1   2", "M  CHG  1   3  -3"}, {2, 0, 7}, {0, 0, 0}},
      // Beyond +-3 there is no code; an atom number outside the table and a
      // cut entry are passed over.
      {"out of range", {"M  CHG  3   1   4   9   1   2"}, {0, 0, 0}, {0, 0, 0}},
      {"after M  END", {"M  END", "M  CHG  1   2  -1"}, {3, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Lines lines = {"t", "", "", "  3  2  0  0  0  0  0  0  0  0999 V2000",
                   "    0.0000    0.0000    0.0000 N   0  3  0  0  0  0  0  0  0  0  0  0",
                   "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
                   "    2.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
                   "  1  2  1  0", "  2  3  1  0"};
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    lines.push_back("M  END");
    RecordingSink sink;
    TMolModel m;
    m.Lines = lines;
    m.ReadMolBlock(sink);
    ASSERT_TRUE(m.HasMolecule) << c.name;
    EXPECT_EQ(m.AtomCharge, c.charge) << c.name;
    EXPECT_EQ(m.AtomMass, c.mass) << c.name;
  }
}

Lines Methane13(const std::string& massColumn, bool isoLine) {
  Lines lines = {"13C", "", "", "  2  1  0  0  0  0  0  0  0  0999 V2000",
                 "    0.0000    0.0000    0.0000 C  " + massColumn +
                     "  0  0  0  0  0  0  0  0  0  0",
                 "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
                 "  1  2  1  0"};
  if (isoLine)
    lines.push_back("M  ISO  1   1  13");
  lines.push_back("M  END");
  return lines;
}

TEST(PropertyLines, AnIsotopeIsDrawnTheSameFromIsoLinesAndTheMassColumn) {
  const QImage fromLine = Draw(Methane13(" 0", true));
  const QImage fromColumn = Draw(Methane13(" 1", false));
  const QImage plain = Draw(Methane13(" 0", false));
  EXPECT_EQ(fromLine, fromColumn);
  // The 13C gets a label and its mass number: more ink than the bare vertex.
  EXPECT_GT(CountNonWhite(fromLine, 0, 0, 427, 361), CountNonWhite(plain, 0, 0, 427, 361) + 20);
}

// Ethylamine and ethanol written without hydrogens: laid out afresh, N reads
// NH2 and O reads OH.
TEST(FreshLayout, HeteroatomsShowTheirHydrogens) {
  const Lines block = {"aminoethanol", "", "", "  4  3  0  0  0  0  0  0  0  0999 V2000",
                       "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0",
                       "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
                       "    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
                       "    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0",
                       "  1  2  1  0", "  2  3  1  0", "  3  4  1  0", "M  END"};
  RdkitLayout layout;
  Lines laidOut;
  std::vector<std::uint8_t> hydrogens;
  std::string problem;
  ASSERT_TRUE(layout.Layout(block, laidOut, hydrogens, problem)) << problem;
  ASSERT_EQ(hydrogens.size(), 4u);
  EXPECT_EQ(hydrogens[0], 2);
  EXPECT_EQ(hydrogens[3], 1);
  const QImage bare = Draw(laidOut);
  const QImage labelled = Draw(laidOut, hydrogens);
  // The "H", the "2" and nothing else: the labels gain black ink, the
  // coloured N and O stay as they were.
  EXPECT_GT(CountColour(labelled, QColor(0, 0, 0), 0, 0, 427, 361),
            CountColour(bare, QColor(0, 0, 0), 0, 0, 427, 361) + 15);
  EXPECT_EQ(CountColour(labelled, QColor(0, 0, 255), 0, 0, 427, 361),
            CountColour(bare, QColor(0, 0, 255), 0, 0, 427, 361));
}

TEST(FreshLayout, CarbonsKeepTheirSkeletonLook) {
  // Propane: its CH3 ends would read "CH3" with terminal groups on; a fresh
  // layout gives them no label.
  const Lines block = {"propane", "", "", "  3  2  0  0  0  0  0  0  0  0999 V2000",
                       "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
                       "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
                       "    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0",
                       "  1  2  1  0", "  2  3  1  0", "M  END"};
  RdkitLayout layout;
  Lines laidOut;
  std::vector<std::uint8_t> hydrogens;
  std::string problem;
  ASSERT_TRUE(layout.Layout(block, laidOut, hydrogens, problem)) << problem;
  EXPECT_EQ(Draw(laidOut, hydrogens), Draw(laidOut));
}

TEST(FreshLayout, AVeryLargeMoleculeIsRefusedWithItsSize) {
  // A chain one atom over the limit: refused at once, not laid out.
  const int atoms = static_cast<int>(RdkitLayout::kMaxAtoms) + 1;
  // Over 999 atoms a V2000 counts line cannot say it: a V3000 block then.
  Lines block = {"chain", "", "", "  0  0  0     0  0            999 V3000", "M  V30 BEGIN CTAB",
           "M  V30 COUNTS " + std::to_string(atoms) + " " + std::to_string(atoms - 1) + " 0 0 0",
           "M  V30 BEGIN ATOM"};
  for (int i = 1; i <= atoms; ++i)
    block.push_back("M  V30 " + std::to_string(i) + " C " + std::to_string(i) + " 0 0 0");
  block.push_back("M  V30 END ATOM");
  block.push_back("M  V30 BEGIN BOND");
  for (int i = 1; i < atoms; ++i) {
    block.push_back("M  V30 " + std::to_string(i) + " 1 " + std::to_string(i) + " " +
                    std::to_string(i + 1));
  }
  block.push_back("M  V30 END BOND");
  block.push_back("M  V30 END CTAB");
  block.push_back("M  END");
  RdkitLayout layout;
  Lines laidOut;
  std::vector<std::uint8_t> hydrogens;
  std::string problem;
  EXPECT_FALSE(layout.Layout(block, laidOut, hydrogens, problem));
  EXPECT_EQ(problem, std::to_string(atoms) + " atoms, more than the 1000 laid out afresh");
}

}  // namespace
}  // namespace korvane
