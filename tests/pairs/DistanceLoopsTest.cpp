/*
 * Checks the loops that fill a TSymMatrix with pairwise distances, from a descriptor table or from
 * SMF counts, and the MatrixDuplicates query that reads such a matrix. Small hand-made rows give
 * distances that can be worked out on paper, so values are compared exactly. A recording progress
 * sink captures what the loops report per row and can also ask them to stop. The duplicate test
 * writes the matrix directly and needs no loop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pairs/DistanceLoops.h"
#include "pairs/MatrixDuplicates.h"

namespace korvane {
namespace {

// Keeps every report in order. A cancelAfter of n asks for a stop once more than n statuses have
// arrived, so 0 stops after the first one and the default -1 never does.
class RecordingProgress : public ProgressSink {
 public:
  void SetPercent(int percent) override { percents.push_back(percent); }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  bool CancelRequested() const override {
    return cancelAfter >= 0 && int(statuses.size()) > cancelAfter;
  }
  std::vector<int> percents;
  std::vector<std::string> statuses;
  int cancelAfter = -1;
};

// Takes the width from the first row, so rows must not be empty and no later row may be longer.
// Indices shift by one because the table counts from 1.
DescriptorTable Table(const std::vector<std::vector<double>>& rows) {
  DescriptorTable t;
  t.Resize(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t k = 0; k < rows[i].size(); ++k) {
      t.Set(static_cast<std::int32_t>(i) + 1, static_cast<std::int32_t>(k) + 1, rows[i][k]);
    }
  }
  return t;
}

TEST(DistanceLoops, TableRowsAndProgressPerRow) {
  DescriptorTable t = Table({{1, 2}, {1, 2}, {4, 6}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}});
  TSymMatrix m;
  m.SetSize(3);  // an earlier run's matrix is laid out anew
  RecordingProgress progress;
  TableDistanceLoop(t, 8, 2, m, progress);
  EXPECT_EQ(m.Dimension(), 8);
  EXPECT_EQ(m.GetValue(1, 2), 0.0);
  EXPECT_EQ(m.GetValue(3, 1), 5.0);
  EXPECT_EQ(m.GetValue(4, 8), std::sqrt(50.0));
  EXPECT_EQ(m.GetValue(5, 5), 0.0);
  ASSERT_EQ(progress.statuses.size(), 8u);
  EXPECT_EQ(progress.statuses[0], "Calculations in progress ...      12 %");
  EXPECT_EQ(progress.statuses[7], "Calculations in progress ...      100 %");
  // Row r of 8 is 12.5 * r percent, and halves go to the even neighbour: 12.5 gives 12 but 37.5
  // gives 38.
  EXPECT_EQ(progress.percents, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));

  // Fewer descriptors than the table has: only the first ones count.
  TableDistanceLoop(t, 3, 1, m, progress);
  EXPECT_EQ(m.Dimension(), 3);
  EXPECT_EQ(m.GetValue(1, 3), 3.0);
}

TEST(DistanceLoops, SmfDistancesOfEveryPair) {
  TSMFv2_object smf;
  smf.ParseCounts("4 8");
  smf.ParseRow(1, "3 2 7 1 ");
  smf.ParseRow(2, "3 1 5 4 ");
  smf.ParseRow(3, "3 2 7 1 ");
  smf.ComputeColumnStatistics();
  smf.SetScaling(1);
  TSymMatrix m;
  RecordingProgress progress;
  SmfDistanceLoop(smf, 4, m, progress);
  // Columns 3, 5 and 7 differ by 1, 4 and 1, giving 1 + 16 + 1 = 18. Row 4 is never parsed and
  // counts as empty, so its distance to row 1 is sqrt(4 + 1).
  EXPECT_EQ(m.GetValue(1, 2), std::sqrt(18.0));
  EXPECT_EQ(m.GetValue(1, 3), 0.0);
  EXPECT_EQ(m.GetValue(2, 3), std::sqrt(18.0));
  EXPECT_EQ(m.GetValue(4, 1), std::sqrt(5.0));
  EXPECT_EQ(progress.percents, (std::vector<int>{25, 50, 75, 100}));

  // One compound: no pair, one row reported.
  RecordingProgress one;
  SmfDistanceLoop(smf, 1, m, one);
  EXPECT_EQ(m.Dimension(), 1);
  EXPECT_EQ(one.statuses, (std::vector<std::string>{"Calculations in progress ...      100 %"}));
}

TEST(DistanceLoops, RefuseDataWithTooFewCompoundsAndStopOnCancel) {
  DescriptorTable t = Table({{1}, {2}});
  TSMFv2_object smf;
  smf.ParseCounts("2 1");
  TSymMatrix m;
  NullProgress quiet;
  EXPECT_THROW(TableDistanceLoop(t, 3, 1, m, quiet), std::invalid_argument);
  EXPECT_THROW(TableDistanceLoop(t, 2, 2, m, quiet), std::invalid_argument);
  EXPECT_THROW(SmfDistanceLoop(smf, 3, m, quiet), std::invalid_argument);

  DescriptorTable big = Table({{1}, {2}, {3}, {4}});
  RecordingProgress cancelling;
  cancelling.cancelAfter = 0;
  EXPECT_THROW(TableDistanceLoop(big, 4, 1, m, cancelling), ECancelled);
  EXPECT_EQ(cancelling.statuses.size(), 1u);
}

TEST(MatrixDuplicatesTest, ExactAndThresholdModes) {
  TSymMatrix m;
  m.SetSize(5);
  m.SetValue(2, 1, 0.0);
  m.SetValue(2, 3, 0.5);
  m.SetValue(2, 4, -0.0);
  m.SetValue(2, 5, 0.50000001);
  // The unstored diagonal (2, 2) reads 0.0 but is never a duplicate.
  EXPECT_EQ(MatrixDuplicates(m, 2, DuplicateRule{}), (std::vector<std::int32_t>{1, 4}));
  // The threshold is inclusive: 0.5 passes, 0.50000001 does not.
  EXPECT_EQ(MatrixDuplicates(m, 2, DuplicateRule{true, 0.5}), (std::vector<std::int32_t>{1, 3, 4}));
  EXPECT_TRUE(MatrixDuplicates(m, 0, DuplicateRule{}).empty());
  EXPECT_TRUE(MatrixDuplicates(m, 6, DuplicateRule{}).empty());
  // Compound 3 against 1, 4 and 5 (never written) reads 0.0: duplicates.
  EXPECT_EQ(MatrixDuplicates(m, 3, DuplicateRule{}), (std::vector<std::int32_t>{1, 4, 5}));
}

}  // namespace
}  // namespace korvane
