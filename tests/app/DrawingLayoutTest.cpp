#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSettings>

#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// The counts line's atom number of what a view draws.
int AtomsShown(const TMol2DView* view) {
  const std::vector<std::string>& lines = view->Lines();
  return lines.size() < 4 ? -1 : std::stoi(lines[3].substr(0, 3));
}

void ForgetLayoutChoice() {
  QSettings(QStringLiteral("KORVANE"), QStringLiteral("Duplicates")).clear();
}

TEST(DrawingLayout, A3dRecordOpensIn2dAndTheCheckBoxDrawsItAsWritten) {
  ForgetLayoutChoice();
  WindowDriver w;
  // Docking-style records: 3D coordinates, every hydrogen explicit.
  w.OpenSd(std::string(KORVANE_TEST_DATA) + "/layout_3d.sdf");
  QCheckBox* box = w.Get<QCheckBox>("CheckBox2");
  EXPECT_EQ(box->text().toStdString(), "2D layout");
  EXPECT_TRUE(box->isChecked());
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  const TMol2DView* view = w.window->findChild<TMol2DView*>("Mol2DView1");
  ASSERT_NE(view, nullptr);
  // Ibuprofen's 15 heavy atoms; the acid's H is in the O's label.
  EXPECT_EQ(AtomsShown(view), 15);
  const QImage laidOut = const_cast<TMol2DView*>(view)->grab().toImage();

  box->setChecked(false);
  EXPECT_EQ(AtomsShown(view), 33);  // as written: with its 18 hydrogens
  const QImage asWritten = const_cast<TMol2DView*>(view)->grab().toImage();
  EXPECT_NE(asWritten, laidOut);
  box->setChecked(true);
  EXPECT_EQ(AtomsShown(view), 15);
  EXPECT_EQ(const_cast<TMol2DView*>(view)->grab().toImage(), laidOut);
  EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST(DrawingLayout, TheChoiceFor3dFilesIsRememberedAndFlatFilesOpenAsWritten) {
  ForgetLayoutChoice();
  {
    WindowDriver w;
    w.OpenSd(std::string(KORVANE_TEST_DATA) + "/layout_3d.sdf");
    w.Get<QCheckBox>("CheckBox2")->setChecked(false);
  }
  {
    // The next run opens the 3D file as written, as the user last chose.
    WindowDriver w;
    w.OpenSd(std::string(KORVANE_TEST_DATA) + "/layout_3d.sdf");
    EXPECT_FALSE(w.Get<QCheckBox>("CheckBox2")->isChecked());
    w.Get<QCheckBox>("CheckBox2")->setChecked(true);
  }
  WindowDriver w;
  // A flat file is drawn as written whatever was chosen for 3D ones.
  w.OpenSd(std::string(KORVANE_TEST_DATA) + "/three_records.sdf");
  EXPECT_FALSE(w.Get<QCheckBox>("CheckBox2")->isChecked());
  w.OpenSd(std::string(KORVANE_TEST_DATA) + "/layout_3d.sdf");
  EXPECT_TRUE(w.Get<QCheckBox>("CheckBox2")->isChecked());
  ForgetLayoutChoice();
}

}  // namespace
}  // namespace korvane::testing
