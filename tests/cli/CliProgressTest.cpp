#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/CliProgress.h"

namespace korvane::cli {
namespace {

std::string Drawn(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;)
    text += static_cast<char>(c);
  return text;
}

TEST(CliProgress, OneBarForTheRunNamesEachPhaseAndNeverRunsBack) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    CliProgress progress("find", f);
    progress.SetPhase("fragments", 0, 50);
    progress.SetPercent(100);
    EXPECT_EQ(progress.Overall(), 50);
    // The comparison starts where the fragments ended and its own 0..100 %
    // fills the next stretch; a status of the run names it.
    progress.SetStatus("Calculations in progress ...      0 %");
    progress.SetPercent(0);
    EXPECT_EQ(progress.Overall(), 50);
    progress.SetPercent(50);
    EXPECT_EQ(progress.Overall(), 70);
    progress.SetPhase("pairs", 90, 97);
    progress.SetPercent(100);
    EXPECT_EQ(progress.Overall(), 97);
    // A phase that would start before the bar's end starts there.
    progress.SetPhase("late", 10, 100);
    EXPECT_EQ(progress.Overall(), 97);
  }
  const std::string text = Drawn(f);
  std::fclose(f);
  EXPECT_NE(text.find("find: fragments [###############...............] 50 %"), std::string::npos)
      << text;
  EXPECT_NE(text.find("find: comparing [#####################.........] 70 %"), std::string::npos)
      << text;
  EXPECT_NE(text.find("find: pairs ["), std::string::npos);
  EXPECT_EQ(text.find("Calculations"), std::string::npos);
}

}  // namespace
}  // namespace korvane::cli
