/*
 * Checks that a V3000 block ends up in the same tables, and so the same picture, as its V2000
 * counterpart, and that an unreadable one raises ECtabError and leaves nothing drawn. Parse and
 * ExpectSameTables compare a hand-written pair, while MolBlocks reads two SD files whose records
 * are rendered and compared in step. The V2000 tables are the common ground: V3000 properties are
 * expected as V2000 column codes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DepictionTestSupport.h"
#include "sdf/ECtabError.h"
#include "depiction/TMolDrawing.h"
#include "depiction/TMolModel.h"
#include "support/LargeV3000Record.h"

namespace korvane {
namespace {

using testing::AllWhite;
using testing::RecordingSink;
using Lines = std::vector<std::string>;

// The source lines are left out, since they differ between the formats by nature. The vector
// comparisons cover length as well as values.
void ExpectSameTables(const TMolModel& a, const TMolModel& b) {
  EXPECT_EQ(a.HasMolecule, b.HasMolecule);
  EXPECT_EQ(a.AtomCount, b.AtomCount);
  EXPECT_EQ(a.BondCount, b.BondCount);
  EXPECT_EQ(a.AtomX, b.AtomX);
  EXPECT_EQ(a.AtomY, b.AtomY);
  EXPECT_EQ(a.AtomZ, b.AtomZ);
  EXPECT_EQ(a.AtomSymbol, b.AtomSymbol);
  EXPECT_EQ(a.AtomCharge, b.AtomCharge);
  EXPECT_EQ(a.AtomParity, b.AtomParity);
  EXPECT_EQ(a.AtomHCount, b.AtomHCount);
  EXPECT_EQ(a.BondAtom1, b.BondAtom1);
  EXPECT_EQ(a.BondAtom2, b.BondAtom2);
  EXPECT_EQ(a.BondType, b.BondType);
  EXPECT_EQ(a.BondStereo, b.BondStereo);
}

TMolModel Parse(const Lines& lines, RecordingSink& sink) {
  TMolModel m;
  m.Lines = lines;
  m.ReadMolBlock(sink);
  return m;
}

// The MOL blocks of an SD file, through each "M  END", line ends removed.
std::vector<Lines> MolBlocks(const std::string& name) {
  // A file that cannot be opened yields an empty list, which the callers' size checks then report.
  std::ifstream in(std::string(KORVANE_TEST_DATA) + "/" + name, std::ios::binary);
  std::vector<Lines> blocks(1);
  bool inMol = true;
  for (std::string line; std::getline(in, line);) {
    // The file is opened in binary mode, so a CR is still there and would keep "M  END" and "$$$$"
    // from matching.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line == "$$$$") {
      blocks.emplace_back();
      inMol = true;
    } else if (inMol) {
      blocks.back().push_back(line);
      // Data items between "M  END" and the delimiter are skipped until "$$$$" switches reading on
      // again.
      inMol = line != "M  END";
    }
  }
  // Each "$$$$" opens a new block, so the one after the last delimiter is empty and is dropped.
  // This relies on the last record being closed by "$$$$".
  blocks.pop_back();
  return blocks;
}

TEST(ReadV3000Block, FillsTheTablesWithTheValuesOfTheSameV2000Block) {
  // Charges +1 and -3, a doublet radical, a charge the atom block cannot
  // hold (+4: no code), a parity, hydrogen-count queries (none, two, three);
  // bonds with a wedge, a hash, and "either" on a single and a double bond.
  const Lines v2000 = {"pair",
                       "  hand-written",
                       "",
                       "  6  5  0  0  0  0  0  0  0  0999 V2000",
                       "    0.0000    0.0000    0.5000 N   0  3  0  1  0  0  0  0  0  0  0  0",
                       "    1.2990    0.7500    0.0000 C   0  0  2  3  0  0  0  0  0  0  0  0",
                       "  -12.5000   -0.7500    0.0000 P   0  7  0  4  0  0  0  0  0  0  0  0",
                       "    2.5000    1.0000    0.0000 O   0  4  0  0  0  0  0  0  0  0  0  0",
                       "    3.5000    1.0000    0.0000 Pt  0  0  0  0  0  0  0  0  0  0  0  0",
                       "    4.5000    1.0000    0.0000 C   2  0  0  0  0  0  0  0  0  0  0  0",
                       "  1  2  1  1",
                       "  2  3  1  6",
                       "  3  4  1  4",
                       "  4  5  2  3",
                       "  5  6  1  0",
                       "M  CHG  3   1   1   3  -3   5   4",
                       "M  RAD  1   4   2",
                       "M  END"};
  // The bond fields come in another order here: index, type, then the two atoms, so "4 2 4 5" is
  // the V2000 line "4 5 2". The counts line holds zeros; the real numbers are in COUNTS.
  const Lines v3000 = {"pair",
                       "  hand-written",
                       "",
                       "  0  0  0     0  0            999 V3000",
                       "M  V30 BEGIN CTAB",
                       "M  V30 COUNTS 6 5 0 0 0",
                       "M  V30 BEGIN ATOM",
                       "M  V30 1 N 0 0 0.5 0 CHG=1 HCOUNT=-1",
                       "M  V30 2 C 1.299 0.75 0 0 CFG=2 HCOUNT=2",
                       "M  V30 3 P -12.5 -0.75 0 0 CHG=-3 HCOUNT=3",
                       "M  V30 4 O 2.5 1 0 0 RAD=2",
                       "M  V30 5 Pt 3.5 1 0 0 CHG=4",
                       "M  V30 6 C 4.5 1 0 0 MASS=14",
                       "M  V30 END ATOM",
                       "M  V30 BEGIN BOND",
                       "M  V30 1 1 1 2 CFG=1",
                       "M  V30 2 1 2 3 CFG=3",
                       "M  V30 3 1 3 4 CFG=2",
                       "M  V30 4 2 4 5 CFG=2",
                       "M  V30 5 1 5 6",
                       "M  V30 END BOND",
                       "M  V30 END CTAB",
                       "M  END"};
  RecordingSink sink;
  const TMolModel expected = Parse(v2000, sink);
  ASSERT_TRUE(expected.HasMolecule);
  const TMolModel m = Parse(v3000, sink);
  EXPECT_TRUE(sink.messages.empty());
  ExpectSameTables(m, expected);
  // Spelling out the codes catches a mistake that both readers might share. Charge +1 becomes 3,
  // -3 becomes 7, RAD=2 becomes 4, and +4 has no code and becomes 0.
  EXPECT_EQ(m.AtomCharge, (std::vector<std::int8_t>{3, 0, 7, 4, 0, 0}));
  // HCOUNT=-1 asks for no hydrogens and gives 0, as the V2000 column value 1 does; 2 and 3 become
  // 3 and 4.
  EXPECT_EQ(m.AtomHCount, (std::vector<std::uint8_t>{0, 3, 4, 0, 0, 0}));
  // CFG 1 gives 1 and CFG 3 gives 6. CFG 2 depends on the bond type: 4 on the single bond, 3 on
  // the double bond.
  EXPECT_EQ(m.BondStereo, (std::vector<std::int32_t>{1, 6, 4, 3, 0}));
}

TEST(ReadV3000Block, TheTenStructuresDrawPixelForPixelAsTheirV2000Records) {
  const std::vector<Lines> v2000 = MolBlocks("ten_structures_v2000.sdf");
  const std::vector<Lines> v3000 = MolBlocks("ten_structures_v3000.sdf");
  ASSERT_EQ(v2000.size(), 10u);
  ASSERT_EQ(v3000.size(), 10u);
  RecordingSink sink;
  // One drawing per format takes the ten records in turn, so each load must fully replace the
  // molecule before it.
  TMolDrawing fromV2000, fromV3000;
  fromV2000.SetMessageSink(&sink);
  fromV3000.SetMessageSink(&sink);
  for (std::size_t r = 0; r < v2000.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r + 1));
    // Guards against comparing V2000 with itself: the version tag must follow the first 33 columns
    // of the counts line.
    ASSERT_EQ(v3000[r][3].substr(33), " V3000");
    // The copies are independent of the drawings, whose buffers are rebuilt for the next record.
    const QImage expected = testing::Render(fromV2000, v2000[r]).copy();
    const QImage drawn = testing::Render(fromV3000, v3000[r]).copy();
    ASSERT_TRUE(fromV3000.HasMolecule());
    ExpectSameTables(fromV3000.Mol(), fromV2000.Mol());
    EXPECT_FALSE(AllWhite(drawn));
    EXPECT_TRUE(drawn == expected);
  }
  EXPECT_TRUE(sink.messages.empty());
}

TEST(ReadV3000Block, AMoleculeBeyondV2000IsDrawn) {
  RecordingSink sink;
  TMolDrawing drawing;
  drawing.SetMessageSink(&sink);
  const QImage& image = testing::Render(drawing, testing::LargeV3000Block(1200));
  ASSERT_TRUE(drawing.HasMolecule());
  // A V2000 counts field has three columns and ends at 999, so 1200 atoms cannot be written there.
  EXPECT_EQ(drawing.Mol().AtomCount, 1200);
  EXPECT_EQ(drawing.Mol().BondCount, 1239);
  EXPECT_GT(testing::CountNonWhite(image, 0, 0, image.width() - 1, image.height() - 1), 2000);
  EXPECT_TRUE(sink.messages.empty());
}

TEST(ReadV3000Block, ACtabThatCannotBeReadRaisesItsLineAndDrawsNothing) {
  const Lines good = testing::LargeV3000Block(3);
  // Swaps a single line of a good block, so the line changed is the one the error must name.
  auto with = [&](std::size_t index, const char* text) {
    Lines lines = good;
    lines[index] = text;
    return lines;
  };
  Lines countsOnly(good.begin(), good.begin() + 4);
  Lines truncated(good.begin(), good.begin() + 12);
  const struct {
    const char* name;
    Lines lines;
    // Counted from 0. A block cut short is reported at its last existing line: 4 lines give 3, 12
    // lines give 11.
    int lineIndex;
  } cases[] = {
      {"counts line only", countsOnly, 3},
      {"truncated block", truncated, 11},
      {"bad atom index", with(12, "M  V30 1 1 1 4"), 12},
      {"refused feature", with(9, "M  V30 3 Ala 2.6 0 0 0 CLASS=AA"), 9},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    TMolDrawing drawing;
    drawing.SetMessageSink(&sink);
    // A good molecule is loaded first, so that the checks below show the failed load removing it
    // and not merely a drawing that was empty from the start.
    testing::Render(drawing, good);
    ASSERT_TRUE(drawing.HasMolecule()) << c.name;
    try {
      drawing.LoadFromLines(c.lines);
      // ADD_FAILURE records the failure and carries on, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": read without an error";
    } catch (const ECtabError& e) {
      EXPECT_EQ(e.LineIndex(), c.lineIndex) << c.name << ": " << e.what();
    }
    EXPECT_FALSE(drawing.HasMolecule()) << c.name;
    drawing.RebuildBuffer(428, 362);
    EXPECT_TRUE(AllWhite(drawing.Buffer())) << c.name;
    EXPECT_TRUE(sink.messages.empty()) << c.name;
  }
}

}  // namespace
}  // namespace korvane
