#include <gtest/gtest.h>

#include <QScrollBar>

#include <map>
#include <sstream>

#include "SdFixtures.h"
#include "WindowDriver.h"

namespace korvane::testing {
namespace {

// Compounds described by a one-column table in which equal values make
// duplicates: groups of one to five compounds, their members spread over
// the file, so each compound's duplicates are not simply its neighbours.
struct GroupedSet {
  std::vector<int> groupOf;  // 1-based; groupOf[0] unused
  std::string sdf;
  std::string table;
};

GroupedSet MakeGroupedSet(int compounds) {
  GroupedSet set;
  set.groupOf.assign(static_cast<size_t>(compounds) + 1, 0);
  for (int k = 1; k <= compounds; ++k)
    set.groupOf[static_cast<size_t>(k)] = (k * 7) % (compounds / 3 + 1);
  std::ostringstream table;
  table << compounds << " 1\r\n";
  for (int k = 1; k <= compounds; ++k) {
    set.sdf += SdRecord("c" + std::to_string(k), "CC", 0.0, {{"MW", std::to_string(200 + k)}});
    table << set.groupOf[static_cast<size_t>(k)] << "\r\n";
  }
  set.table = table.str();
  return set;
}

// The pair lines as the search must log them: every compound in ascending
// order, each with every other member of its group in ascending order.
std::vector<std::string> ExpectedLines(const GroupedSet& set) {
  std::vector<std::string> lines;
  const int n = static_cast<int>(set.groupOf.size()) - 1;
  for (int k = 1; k <= n; ++k) {
    for (int m = 1; m <= n; ++m) {
      if (m != k && set.groupOf[static_cast<size_t>(m)] == set.groupOf[static_cast<size_t>(k)])
        lines.push_back("CPD=" + std::to_string(k) + "  PROP=" + std::to_string(200 + k) +
                        "  CPD=" + std::to_string(m) + "  PROP=" + std::to_string(200 + m));
    }
  }
  return lines;
}

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(WindowDriver::ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class AutoSearchLog : public ::testing::Test {
 protected:
  void Analyse(int compounds) {
    set = MakeGroupedSet(compounds);
    w.OpenSd(w.WriteFile("set.sdf", set.sdf));
    w.OpenDescriptor("RadioButton1", w.WriteFile("set.txt", set.table));
    w.ChooseProperty("MW");
    w.Analyze();
    ASSERT_TRUE(w.dialogs.boxes.empty()) << w.dialogs.boxes[0].text;
  }
  WindowDriver w;
  GroupedSet set;
};

TEST_F(AutoSearchLog, HoldsEveryPairLineInSearchOrder) {
  Analyse(300);
  const std::vector<std::string> expected = ExpectedLines(set);
  ASSERT_GT(expected.size(), 300u);
  w.AutoSearch();
  EXPECT_EQ(w.Log(), expected);
  // The log shows its end, as after any append.
  QScrollBar* bar = w.Get<LogView>("Memo1")->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  // The list file holds the same lines under its header.
  w.SaveList();
  std::vector<std::string> saved = FileLines(w.Path("Dupplicates_List.txt"));
  ASSERT_FALSE(saved.empty());
  saved.erase(saved.begin());
  EXPECT_EQ(saved, expected);
}

TEST_F(AutoSearchLog, SecondSearchReplacesTheLinesAndCleanListShowsTheKeptOnes) {
  Analyse(60);
  const std::vector<std::string> expected = ExpectedLines(set);
  w.AutoSearch();
  w.ToggleCompound();  // a line after the search's lines
  ASSERT_EQ(w.Log().size(), expected.size() + 1);
  w.AutoSearch();
  EXPECT_EQ(w.Log(), expected);

  w.CleanList();
  std::vector<std::string> kept;
  for (const std::string& line : expected) {
    // Kept: the side on which the smaller number comes first.
    const int a = std::stoi(line.substr(4));
    const int b = std::stoi(line.substr(line.find("  CPD=") + 6));
    if (a < b)
      kept.push_back(line);
  }
  EXPECT_EQ(w.Log(), kept);
  EXPECT_EQ(FileLines(w.Path("Cleaned_List.txt")), kept);
}

}  // namespace
}  // namespace korvane::testing
