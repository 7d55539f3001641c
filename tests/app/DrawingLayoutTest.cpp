#include <gtest/gtest.h>

#include <QCheckBox>

#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// The counts line's atom number of what a view draws.
int AtomsShown(const TMol2DView* view) {
  const std::vector<std::string>& lines = view->Lines();
  return lines.size() < 4 ? -1 : std::stoi(lines[3].substr(0, 3));
}

TEST(DrawingLayout, TheCheckBoxRedrawsA3dRecordIn2dWithoutHydrogensOnCarbon) {
  WindowDriver w;
  // Docking-style records: 3D coordinates, every hydrogen explicit.
  w.OpenSd(std::string(KORVANE_TEST_DATA) + "/layout_3d.sdf");
  QCheckBox* box = w.Get<QCheckBox>("CheckBox2");
  EXPECT_EQ(box->text().toStdString(), "2D layout");
  EXPECT_FALSE(box->isChecked());
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  const TMol2DView* view = w.window->findChild<TMol2DView*>("Mol2DView1");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(AtomsShown(view), 33);  // as written: ibuprofen with its 18 hydrogens
  const QImage asWritten = const_cast<TMol2DView*>(view)->grab().toImage();

  box->setChecked(true);
  // 15 heavy atoms and the acid's H; the hydrogens on carbon are gone.
  EXPECT_EQ(AtomsShown(view), 16);
  EXPECT_NE(const_cast<TMol2DView*>(view)->grab().toImage(), asWritten);
  box->setChecked(false);
  EXPECT_EQ(AtomsShown(view), 33);
  EXPECT_EQ(const_cast<TMol2DView*>(view)->grab().toImage(), asWritten);
  EXPECT_TRUE(w.dialogs.boxes.empty());
}

}  // namespace
}  // namespace korvane::testing
