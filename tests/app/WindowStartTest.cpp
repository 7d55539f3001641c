/*
 * Checks a window that has just been built: its size, which controls are blank, hidden or
 * disabled, where they lie, and how it answers Analyze and the information button while no file is
 * open. Each test makes its own WindowDriver, so nothing carries over from one to the next.
 * Controls are found by object name, so renaming one in the form breaks the test that looks it up.
 */
#include <gtest/gtest.h>

#include "WindowDriver.h"

namespace korvane::testing {
namespace {

TEST(WindowStart, OpensCompactWithOnlyTheTopPanel) {
  WindowDriver w;
  EXPECT_EQ(w.window->windowTitle().toStdString(), "KORVANE/Duplicates v1.2");
  EXPECT_EQ(w.window->width(), 872);
  EXPECT_EQ(w.window->height(), TForm16::kCompactHeight);
  for (const char* empty :
       {"Label10", "Label11", "Label12", "Label15", "Edit2", "Edit3", "Edit5", "Edit1"})
    EXPECT_EQ(w.Text(empty), "") << empty;
  EXPECT_EQ(w.Text("Edit4"), "0.0");
  // isVisible() is false for every child of a window that is not on screen, so these checks mean
  // something just because the driver has already called show().
  for (const char* hidden : {"IAeverButton7", "Button2", "SpeedButton1", "IAeverButton15",
                             "IAeverButton14", "Label6", "Label16", "Label7", "RadioButton4"})
    EXPECT_FALSE(w.Shown(hidden)) << hidden;
  // isEnabled() is also false for a control whose parent is disabled, so a button here may be off
  // through its panel.
  for (const char* disabled : {"Panel1", "Panel3", "IAeverButton3", "IAeverButton4", "SpeedButton2",
                               "IAeverButton11", "IAeverButton17"})
    EXPECT_FALSE(w.Enabled(disabled)) << disabled;
  EXPECT_TRUE(w.Radio("RadioButton1")->isChecked());
  EXPECT_EQ(w.Get<QProgressBar>("ProgressBar1")->value(), 0);
  EXPECT_TRUE(w.Log().empty());
}

TEST(WindowStart, ControlsSitWhereTheFormPutsThem) {
  WindowDriver w;
  struct Place {
    const char* name;
    int x, y, width, height;
  };
  const Place places[] = {{"Edit5", 132, 5, 297, 21},          {"BitBtn2", 428, 5, 98, 21},
                          {"Edit1", 132, 27, 297, 21},         {"BitBtn1", 428, 28, 98, 21},
                          {"IAeverButton6", 597, 39, 209, 26}, {"IAeverButton7", 597, 67, 209, 26},
                          {"ProgressBar1", 12, 86, 513, 12},   {"Button2", 834, 7, 36, 25},
                          {"Panel1", -2, 98, 434, 473},        {"Mol2DView1", 4, 47, 428, 362},
                          {"Mol2DView2", 440, 145, 428, 362},  {"IAeverButton8", 24, 27, 74, 17},
                          {"IAeverButton9", 145, 27, 76, 17},  {"SpeedButton2", 440, 544, 137, 22},
                          {"Panel3", -2, 570, 873, 116},       {"Memo1", 432, 1, 443, 112},
                          {"IAeverButton14", 276, 61, 157, 20}};
  // geometry() is relative to the parent widget, so a control inside a panel is listed in that
  // panel's coordinates.
  for (const Place& place : places) {
    const QRect rect = w.Get<QWidget>(place.name)->geometry();
    EXPECT_EQ(rect, QRect(place.x, place.y, place.width, place.height)) << place.name;
  }
  // Every label ends before the control to its right.
  EXPECT_LE(w.Label("Label1")->geometry().right(), 132);
  // right() is the last pixel column, left + width - 1: a label flush against Edit1 at x = 132
  // gives 131.
  EXPECT_LE(w.Label("Label14")->geometry().right(), 132);
  EXPECT_LE(w.Label("Label2")->geometry().right(), 633);
  EXPECT_LE(w.Label("Label13")->geometry().right(), 134);
}

TEST(WindowStart, AnalyzeWithoutSdFileOnlyAsksForOne) {
  WindowDriver w;
  w.Analyze();
  ASSERT_EQ(w.dialogs.boxes.size(), 1u);
  EXPECT_EQ(w.dialogs.boxes[0].kind, MessageSink::Kind::Information);
  EXPECT_EQ(w.dialogs.boxes[0].text, "Please select a Structure Data File.");
  // The refusal comes before the window grows; a run that gets as far as reading a bad record
  // leaves it at kFullHeight.
  EXPECT_EQ(w.window->height(), TForm16::kCompactHeight);
  EXPECT_FALSE(w.Shown("Button2"));
  EXPECT_TRUE(w.Log().empty());
}

TEST(WindowStart, InformationTextReplacesTheLog) {
  WindowDriver w;
  // Three calls must still leave six lines; a handler that appended would leave 18. The handler is
  // called directly because Button2 is hidden at this stage.
  w.window->Button2Click();
  w.window->Button2Click();
  w.window->Button2Click();
  const auto log = w.Log();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "KORVANE/Duplicates v1.2");
  EXPECT_EQ(log[3], "");
  EXPECT_EQ(log[4], "Please refer to user manual for technical questions.");
  EXPECT_EQ(log[5], "For specific requests please do not hesitate to contact us.");
}

}  // namespace
}  // namespace korvane::testing
