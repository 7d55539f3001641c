/*
 * Checks rounding of halves, the percentages built on it, and the replacing of file extensions.
 */
#include <gtest/gtest.h>

#include "core/FilePaths.h"
#include "core/Rounding.h"

namespace korvane {
namespace {

TEST(Rounding, HalfGoesToEven) {
  struct Case {
    double value;
    long long rounded;
  } cases[] = {{2.5, 2},   {3.5, 4},   {12.5, 12},  {37.5, 38},  {0.5, 0},   {-0.5, 0},
               {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {0.0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// Ties follow the even rule: 12.5 goes down to 12 and 37.5 up to 38. A total of zero gives 0
// instead of dividing.
TEST(Rounding, ProgressPercent) {
  EXPECT_EQ(ProgressPercent(1, 8), 12);  // 12.5
  EXPECT_EQ(ProgressPercent(3, 8), 38);  // 37.5
  EXPECT_EQ(ProgressPercent(5, 5), 100);
  EXPECT_EQ(ProgressPercent(1, 0), 0);
}

// Only a dot after the last slash starts an extension, so "/d.x/data" is appended to, while
// ".hidden" counts as all extension and is replaced whole.
TEST(FilePaths, ExtensionIsReplacedOrAppended) {
  struct Case {
    const char* path;
    const char* ext;
    const char* result;
  } cases[] = {{"/d/data.sdf", ".SMF", "/d/data.SMF"},
               {"/d/data", ".SMF", "/d/data.SMF"},
               {"/d.x/data", ".SMF", "/d.x/data.SMF"},
               {"/d/a.b.sdf", "_cleaned.SDF", "/d/a.b_cleaned.SDF"},
               {"data.sdf", "_cleaned.SDF", "data_cleaned.SDF"},
               {"/d/.hidden", ".SMF", "/d/.SMF"}};
  for (const auto& c : cases)
    EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.result) << c.path;
}

}  // namespace
}  // namespace korvane
