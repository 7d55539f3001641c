#include <gtest/gtest.h>

#include <QImage>

#include "WindowDriver.h"

namespace korvane::testing {
namespace {

int NonWhitePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      count += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return count;
}

// What the view shows on screen, painted as the window paints it.
QImage Shown(TMol2DView* view) {
  return view->grab().toImage();
}

// The ten structures of tests/data as V3000 records; record 10 is record 2
// drawn elsewhere.
TEST(V3000Window, AnalyzeFindsTheDuplicatesAndDrawsBothStructures) {
  WindowDriver w;
  const std::string sdf = w.WriteFile(
      "ten.sdf",
      WindowDriver::ReadFile(std::string(KORVANE_TEST_DATA) + "/ten_structures_v3000.sdf"));
  w.OpenSd(sdf);
  EXPECT_EQ(w.Log(), std::vector<std::string>{"10 structures found in SDFile."});
  w.ChooseProperty("NUMBER");
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_TRUE(w.NoDuplicateShown());  // toluene has no duplicate

  w.GoTo("2");
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  EXPECT_EQ(w.Compound(), "2");
  EXPECT_EQ(w.Duplicate(), "10");
  EXPECT_EQ(w.CompoundProperty(), "2");
  EXPECT_EQ(w.DuplicateProperty(), "10");
  EXPECT_EQ(w.Log().back(), "CPD=2  PROP=2  CPD=10  PROP=10");
  auto* left = w.Get<TMol2DView>("Mol2DView1");
  auto* right = w.Get<TMol2DView>("Mol2DView2");
  ASSERT_TRUE(left->HasMolecule());
  ASSERT_TRUE(right->HasMolecule());
  EXPECT_EQ(left->Drawing().Mol().AtomCount, 5);
  const QImage leftPicture = Shown(left);
  EXPECT_GT(NonWhitePixels(leftPicture), 200);
  // The same structure drawn elsewhere fills the view the same way.
  EXPECT_TRUE(Shown(right) == leftPicture);
}

}  // namespace
}  // namespace korvane::testing
