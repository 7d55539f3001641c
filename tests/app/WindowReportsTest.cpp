// What the window says of the pair on show and of the files it writes.
#include <gtest/gtest.h>

#include "WindowDriver.h"

namespace korvane::testing {
namespace {

TEST(WindowReports, ThePairOnShowSaysItsDistance) {
  WindowDriver w;
  // example.sdf: compound 1 and its copy 5 have equal descriptors.
  w.OpenSd(std::string(KORVANE_TEST_DATA) + "/../../examples/example.sdf");
  w.Analyze();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  EXPECT_EQ(w.Compound(), "1");
  EXPECT_EQ(w.Duplicate(), "5");
  EXPECT_EQ(w.Text("LabelDistance"), "distance 0");
  // Without a pair on show the label is empty.
  w.GoTo("2");
  EXPECT_TRUE(w.NoDuplicateShown());
  EXPECT_EQ(w.Text("LabelDistance"), "");
}

TEST(WindowReports, CleanSdFileAndSaveListLogTheFileWritten) {
  WindowDriver w;
  const std::string sdf = w.WriteFile(
      "ex.sdf", WindowDriver::ReadFile(std::string(KORVANE_TEST_DATA) +
                                       "/../../examples/example.sdf"));
  w.OpenSd(sdf);
  w.Analyze();
  w.AutoSearch();
  w.SaveList();
  EXPECT_EQ(w.Log().back(), "List of duplicates written to " + w.Path("Dupplicates_List.txt"));
  w.GoTo("5");
  w.ToggleCompound();
  w.CleanSdFile();
  ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  EXPECT_EQ(w.Log().back(),
            "Cleaned SD file written to " + w.Path("ex_cleaned.SDF") + " (11 of 12 compounds)");
}

}  // namespace
}  // namespace korvane::testing
