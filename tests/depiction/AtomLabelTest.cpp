#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "DepictionTestSupport.h"
#include "depiction/TMolDrawing.h"

namespace korvane {
namespace {

using testing::AtomSpec;
using testing::CountColour;
using testing::CountNonWhite;
using testing::MolBlock;
using testing::RecordingSink;

const QColor kBlack(0, 0, 0);

// Ink box of every non-white pixel in a region.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

Box InkBox(const QImage& img, int x0, int y0, int x1, int y1) {
  Box b;
  for (int y = std::max(y0, 0); y <= std::min(y1, img.height() - 1); ++y) {
    for (int x = std::max(x0, 0); x <= std::min(x1, img.width() - 1); ++x) {
      if (img.pixel(x, y) == qRgb(255, 255, 255))
        continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

struct ColourCase {
  const char* symbol;
  QColor colour;
};

TEST(DrawAtomLabels, ElementColoursAreExactAndCaseSensitive) {
  const QColor blue(0, 0, 255), red(255, 0, 0), olive(128, 128, 0), fuchsia(255, 0, 255),
      green(0, 128, 0), teal(0, 128, 128);
  const std::vector<QColor> all = {blue, red, olive, fuchsia, green, teal, kBlack};
  const ColourCase cases[] = {{"N", blue},  {"O", red},     {"S", olive},   {"P", fuchsia},
                              {"F", green}, {"Cl", green},  {"Br", green},  {"I", green},
                              {"H", teal},  {"CL", kBlack}, {"Si", kBlack}, {"n", kBlack}};
  for (const ColourCase& c : cases) {
    TMolDrawing d;
    const QImage& img = testing::Render(d, MolBlock({{0, 0, c.symbol}}, {}));
    // A single atom sits at (192, 163); its label's cell starts 4 left, 6 up.
    const int ink = CountNonWhite(img, 0, 0, 427, 361);
    EXPECT_GT(ink, 5) << c.symbol;
    EXPECT_EQ(CountColour(img, c.colour, 182, 150, 215, 175), ink) << c.symbol;
    Box b = InkBox(img, 0, 0, 427, 361);
    EXPECT_GE(b.left, 188) << c.symbol;
    EXPECT_GE(b.top, 157) << c.symbol;

    d.SetColorAtoms(false);
    d.RebuildBuffer(428, 362);
    EXPECT_EQ(CountColour(d.Buffer(), kBlack, 0, 0, 427, 361), ink) << c.symbol;
  }
}

TEST(DrawAtomLabels, PlainCarbonsHaveNoLabel) {
  for (int h : {0, 2}) {
    TMolDrawing d;
    const QImage& img = testing::Render(d, MolBlock({{0, 0, "C", 0, h}}, {}));
    EXPECT_TRUE(testing::AllWhite(img)) << h;
  }
}

// Methyl carbon bonded to a neighbour on its left or right (a horizontal
// bond); returns the ink box above the bond row around the methyl.
Box MethylInk(bool neighbourOnRight, bool terminalGroups, int* methylX = nullptr) {
  TMolDrawing d;
  d.SetTerminalGroups(terminalGroups);
  std::vector<AtomSpec> atoms = neighbourOnRight
                                    ? std::vector<AtomSpec>{{0, 0, "C", 0, 3}, {1.5, 0}}
                                    : std::vector<AtomSpec>{{0, 0}, {1.5, 0, "C", 0, 3}};
  const QImage& img = testing::Render(d, MolBlock(atoms, {{1, 2, 1}}));
  const int i = neighbourOnRight ? 0 : 1;
  if (methylX)
    *methylX = d.ScreenX[i];
  EXPECT_EQ(d.ScreenY[i], 163);
  // Rows above the bond line only, so the line itself does not count.
  return InkBox(img, d.ScreenX[i] - 40, 150, std::min(d.ScreenX[i] + 40, 427), 161);
}

TEST(DrawAtomLabels, TerminalMethylIsWrittenTowardsItsFreeSide) {
  int x = 0;
  Box left = MethylInk(false, true, &x);  // bond leaves to the left: C H 3
  ASSERT_FALSE(left.Empty());
  EXPECT_GE(left.left, x - 4);
  EXPECT_GT(left.right, x + 10);

  Box right = MethylInk(true, true, &x);  // bond leaves to the right: H 3 C
  ASSERT_FALSE(right.Empty());
  EXPECT_LT(right.left, x - 10);
  EXPECT_LE(right.right, x + 5);
}

TEST(DrawAtomLabels, TerminalGroupsOffDrawsNoMethylAtAll) {
  EXPECT_TRUE(MethylInk(false, false).Empty());
  EXPECT_TRUE(MethylInk(true, false).Empty());
}

TEST(DrawAtomLabels, HydrogenMarkAndCountAreBlackNextToAColouredSymbol) {
  TMolDrawing d;
  const QImage& img = testing::Render(d, MolBlock({{0, 0, "O", 0, 2}}, {}));
  // "O" in red at the atom, "H" and a lowered "2" in black to its right.
  Box red = InkBox(img, 0, 0, 427, 361);
  EXPECT_GT(CountColour(img, QColor(255, 0, 0), 182, 150, 200, 175), 0);
  EXPECT_EQ(CountColour(img, QColor(255, 0, 0), 199, 0, 427, 361), 0);
  Box black = InkBox(img, 197, 140, 240, 190);
  ASSERT_FALSE(black.Empty());
  EXPECT_EQ(CountColour(img, kBlack, 197, 140, 240, 190), CountNonWhite(img, 197, 140, 240, 190));
  EXPECT_GT(black.bottom, red.bottom - 3);  // the count hangs below like a subscript
}

TEST(DrawAtomLabels, ChargeMarksSitAboveRightOfTheVertex) {
  // Carbon with charge code 3 (+1) and TerminalGroups off: only the "+".
  TMolDrawing d;
  d.SetTerminalGroups(false);
  const QImage& img = testing::Render(d, MolBlock({{0, 0, "C", 3, 0}}, {}));
  Box b = InkBox(img, 0, 0, 427, 361);
  ASSERT_FALSE(b.Empty());
  EXPECT_GT(b.left, 192);
  EXPECT_LT(b.bottom, 163);
}

TEST(DrawAtomLabels, ChargeCodesWithoutAMarkDrawNothing) {
  auto render = [](int charge) {
    TMolDrawing d;
    return testing::Render(d, MolBlock({{0, 0, "Si", charge, 0}}, {})).copy();
  };
  QImage plain = render(0);
  EXPECT_EQ(render(8), plain);
  EXPECT_EQ(render(-1), plain);
  EXPECT_NE(render(4), plain);  // "." radical
  EXPECT_NE(render(5), plain);
}

TEST(DrawAtomLabels, OtherElementsNeverGetHydrogens) {
  auto render = [](int h) {
    TMolDrawing d;
    return testing::Render(d, MolBlock({{0, 0, "Si", 0, h}}, {})).copy();
  };
  EXPECT_EQ(render(3), render(0));
}

TEST(DrawAtomLabels, ChargedAmmoniumPutsTheChargeAfterTheHydrogen) {
  TMolDrawing d;
  const QImage& with = testing::Render(d, MolBlock({{0, 0, "N", 3, 4}}, {})).copy();
  TMolDrawing e;
  const QImage& without = testing::Render(e, MolBlock({{0, 0, "N", 0, 4}}, {})).copy();
  // The "+" is the only difference, above and right of "NH".
  Box diff;
  for (int y = 0; y < 362; ++y)
    for (int x = 0; x < 428; ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) {
        diff.left = std::min(diff.left, x);
        diff.right = std::max(diff.right, x);
        diff.top = std::min(diff.top, y);
        diff.bottom = std::max(diff.bottom, y);
      }
  ASSERT_FALSE(diff.Empty());
  QFontMetrics fm(TMolDrawing::LabelFont());
  EXPECT_GE(diff.left, 192 - 2 + fm.horizontalAdvance("N") + fm.horizontalAdvance("H") - 1);
  EXPECT_LT(diff.top, 163 - 6);
}

TEST(DrawAtomLabels, LabelCellsHideTheBondEnds) {
  TMolDrawing d;
  const QImage& img = testing::Render(d, MolBlock({{0, 0, "Cl"}, {1.5, 0}}, {{1, 2, 1}}));
  // The line stops at the white cell of "Cl": no black right of the atom
  // inside the cell, while the bond is black further on.
  QFontMetrics fm(TMolDrawing::LabelFont());
  const int wW = static_cast<int>(std::lround(0.33 * fm.horizontalAdvance("W")));
  const int cellRight = 33 - wW + fm.horizontalAdvance("Cl") - 1;
  EXPECT_EQ(CountColour(img, kBlack, 33, 163, cellRight, 163), 0);
  EXPECT_EQ(CountColour(img, kBlack, cellRight + 1, 163, 352, 163), 352 - cellRight);
}

TEST(DrawChargeMark, IndexOutsideTheTableShowsTheMessage) {
  TMolDrawing d;
  RecordingSink sink;
  d.SetMessageSink(&sink);
  testing::Render(d, MolBlock({{0, 0, "N", 3}}, {}));
  QImage before = d.Buffer().copy();
  QPainter p(&d.Buffer());
  d.BeginPainting(p);
  d.DrawChargeMark(p, -1, false);
  d.DrawChargeMark(p, 1, false);
  p.end();
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_EQ(sink.messages[0].text, "ERREUR CHANGE DRAW");
  EXPECT_EQ(d.Buffer(), before);
}

}  // namespace
}  // namespace korvane
