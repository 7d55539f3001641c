/*
 * Checks how TMolDrawing maps model coordinates to screen pixels, that a repeated render gives the
 * same picture, and that nothing to draw gives white. The layout tests go through Layout, which
 * renders atoms without bonds and hands back the screen positions, scale and flip base. Their
 * expected numbers come from the drawing box, which for a 428 x 362 view spans x 33..352 and y
 * 33..293.
 */
#include <gtest/gtest.h>

#include "DepictionTestSupport.h"
#include "depiction/TMolDrawing.h"

namespace korvane {
namespace {

using testing::AtomSpec;
using testing::MolBlock;
using testing::RecordingSink;

struct Laid {
  std::vector<int> x, y;
  double scale;
  int flipBase;
};

// The values are copied out because the drawing ends with this function. A message during the
// render fails the calling test.
Laid Layout(const std::vector<AtomSpec>& atoms, int width, int height) {
  TMolDrawing d;
  RecordingSink sink;
  d.SetMessageSink(&sink);
  testing::Render(d, MolBlock(atoms, {}), width, height);
  EXPECT_TRUE(sink.messages.empty());
  return Laid{d.ScreenX, d.ScreenY, d.Scale, d.FlipBase};
}

TEST(GetBounds, TakesTheExtremesOfEachAxis) {
  const double xs[] = {1.0, -2.0, 3.5, 0.0};
  const double ys[] = {0.5, 4.0, -1.0, 2.0};
  auto b = TMolDrawing::GetBounds(xs, ys, 4);
  EXPECT_EQ(b.minX, -2.0);
  EXPECT_EQ(b.maxX, 3.5);
  EXPECT_EQ(b.minY, -1.0);
  EXPECT_EQ(b.maxY, 4.0);
}

TEST(FitToView, SingleAtomSitsAtTheCentreOfTheDrawingBox) {
  Laid l = Layout({{7.25, -3.0}}, 428, 362);
  EXPECT_EQ(l.flipBase, 326);  // margin 33 + box bottom 293
  // A single atom has no extent to divide by; the scale is then the box height, 293 - 33 = 260.
  EXPECT_DOUBLE_EQ(l.scale, 260.0);
  EXPECT_EQ(l.x[0], 192);  // 192.5 rounds to even
  EXPECT_EQ(l.y[0], 163);
}

TEST(FitToView, HorizontalPairSpansTheBoxWidth) {
  Laid l = Layout({{0.0, 2.0}, {1.5, 2.0}}, 428, 362);
  EXPECT_EQ(l.x[0], 33);
  EXPECT_EQ(l.x[1], 352);
  // Both atoms share one y, so they sit at mid-height: (33 + 293) / 2 = 163.
  EXPECT_EQ(l.y[0], 163);
  EXPECT_EQ(l.y[1], 163);
}

TEST(FitToView, WideMoleculeFillsTheWidthAndModelYPointsUp) {
  Laid l = Layout({{0.0, 0.0}, {2.0, 1.0}, {1.0, 0.5}}, 428, 362);
  EXPECT_EQ(l.x[0], 33);
  EXPECT_EQ(l.x[1], 352);
  EXPECT_LT(l.y[1], l.y[0]);        // the larger model y is higher on the screen
  EXPECT_EQ(l.y[0] - l.y[1], 160);  // scale 159.5 per unit, height 1
  // 33 + 159.5 = 192.5, which rounds to the even 192.
  EXPECT_EQ(l.x[2], 192);
}

TEST(FitToView, VerticalChainIsScaledByItsHeightAndCentredHorizontally) {
  Laid l = Layout({{3.0, 0.0}, {3.0, 1.0}, {3.0, 2.0}}, 428, 362);
  EXPECT_DOUBLE_EQ(l.scale, 130.0);  // 260 px of box height over 2 units
  for (int x : l.x)
    EXPECT_EQ(x, 192);
  EXPECT_EQ(l.y[0], 293);
  EXPECT_EQ(l.y[1], 163);
  EXPECT_EQ(l.y[2], 33);
}

TEST(FitToView, SmallViewUsesTheMinimumMargin) {
  // 200 x 100: margin 20, box 20..160 x 20..70, so a 14 x 5 molecule fits it
  // exactly and its corners land on the box corners.
  Laid l = Layout({{0.0, 0.0}, {14.0, 5.0}}, 200, 100);
  // Margin 20 + box bottom 70. Both axes give the same scale here, 140 / 14 = 50 / 5 = 10.
  EXPECT_EQ(l.flipBase, 90);
  EXPECT_EQ(l.x[0], 20);
  EXPECT_EQ(l.y[0], 70);
  EXPECT_EQ(l.x[1], 160);
  EXPECT_EQ(l.y[1], 20);
}

TEST(Render, NoMoleculeOrNoAtomsGivesAWhitePicture) {
  TMolDrawing d;
  RecordingSink sink;
  d.SetMessageSink(&sink);
  d.RebuildBuffer(428, 362);
  EXPECT_TRUE(testing::AllWhite(d.Buffer()));

  testing::Render(d, MolBlock({}, {}));
  EXPECT_TRUE(d.HasMolecule());
  EXPECT_EQ(d.Buffer().size(), QSize(428, 362));
  EXPECT_TRUE(testing::AllWhite(d.Buffer()));
  EXPECT_TRUE(sink.messages.empty());
}

TEST(Render, RepeatedRendersGiveTheSamePicture) {
  TMolDrawing d;
  auto lines = MolBlock({{0, 0, "N", 0, 2}, {1, 0.5}, {2, 0, "O"}}, {{1, 2, 1}, {2, 3, 2}});
  // copy() detaches the pixels, so the rebuild below cannot alter the picture it is compared with.
  // The second render runs without a reload, which shows that drawing leaves the loaded molecule
  // fit to be drawn again.
  QImage first = testing::Render(d, lines).copy();
  d.RebuildBuffer(428, 362);
  EXPECT_EQ(first, d.Buffer());
  EXPECT_FALSE(testing::AllWhite(first));
}

TEST(Render, ClearedDrawingStaysWhite) {
  TMolDrawing d;
  testing::Render(d, MolBlock({{0, 0, "N"}, {1, 0}}, {{1, 2, 1}}));
  ASSERT_FALSE(testing::AllWhite(d.Buffer()));
  // The molecule is gone at once; the picture is checked after the next rebuild.
  d.Clear();
  EXPECT_FALSE(d.HasMolecule());
  d.RebuildBuffer(428, 362);
  EXPECT_TRUE(testing::AllWhite(d.Buffer()));
}

}  // namespace
}  // namespace korvane
