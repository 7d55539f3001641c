// The pair index must find exactly the pairs of the all-pairs loop over the
// full distance matrix, for exact and threshold mode, on SMF counts and on
// real tables, rounding, underflow and -0.0 included.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "descriptors/DescriptorTable.h"
#include "pairs/DistanceLoops.h"
#include "pairs/MatrixPairStore.h"
#include "pairs/PairIndexStore.h"
#include "pairs/PairStoreFactory.h"
#include "pairs/SmfPairIndexSource.h"
#include "descriptors/TSMFv2_object.h"
#include "pairs/TableEuclidean.h"
#include "pairs/TablePairIndexSource.h"
#include "support/CancelAfter.h"

namespace korvane {
namespace {

// The analysis loops: every pair i < j into the full matrix.
std::unique_ptr<MatrixPairStore> AllPairs(const PairIndexSource& source,
                                          const DuplicateRule& rule) {
  // The concrete source decides the loop. The second cast is to a reference, so a source of
  // another kind throws std::bad_cast.
  auto matrix = std::make_unique<TSymMatrix>();
  NullProgress progress;
  if (auto* smf = dynamic_cast<const SmfPairIndexSource*>(&source)) {
    SmfDistanceLoop(smf->Matrix(), smf->Count(), *matrix, progress);
  } else {
    auto& table = dynamic_cast<const TablePairIndexSource&>(source);
    TableDistanceLoop(table.Table(), table.Count(), table.Descriptors(), *matrix, progress);
  }
  return std::make_unique<MatrixPairStore>(std::move(matrix), rule);
}

// Runs from 0 to one past the last compound, so both stores must also agree on numbers outside the
// set. A failed ASSERT leaves only this helper, and callers have to look at HasFatalFailure
// themselves.
void ExpectSamePairs(const PairStore& expected, const PairStore& actual, const std::string& what) {
  ASSERT_EQ(expected.CompoundCount(), actual.CompoundCount()) << what;
  for (std::int32_t n = 0; n <= expected.CompoundCount() + 1; ++n) {
    ASSERT_EQ(expected.DuplicatesOf(n), actual.DuplicatesOf(n)) << what << ", compound " << n;
  }
}

// Puts two exact rules first. The one carrying 7.0 shows that a threshold is ignored while
// thresholdMode is false; CheckAllRules relies on the list having a first element.
std::vector<DuplicateRule> Rules(std::vector<double> thresholds) {
  std::vector<DuplicateRule> rules{DuplicateRule{false, 0.0}, DuplicateRule{false, 7.0}};
  for (double t : thresholds)
    rules.push_back(DuplicateRule{true, t});
  return rules;
}

std::string Describe(const DuplicateRule& rule) {
  return rule.thresholdMode ? "threshold " + std::to_string(rule.threshold) : "exact";
}

// The distances do not depend on the rule, so one matrix serves as reference for the whole list
// and only its rule changes. The index is checked twice per rule: once reused, so leftovers of the
// previous rule would show, and once built from scratch.
void CheckAllRules(const std::shared_ptr<const PairIndexSource>& source,
                   const std::vector<DuplicateRule>& rules, const std::string& what) {
  NullProgress progress;
  auto reference = AllPairs(*source, rules.front());
  PairIndexStore index(source, rules.front(), progress);
  for (const DuplicateRule& rule : rules) {
    reference->SetRule(rule, progress);
    index.SetRule(rule, progress);
    ExpectSamePairs(*reference, index, what + ", " + Describe(rule) + " (new rule)");
    PairIndexStore fresh(source, rule, progress);
    ExpectSamePairs(*reference, fresh, what + ", " + Describe(rule));
  }
}

// A random SMF matrix: repeated rows, empty rows, rows with explicit zero
// counts (equal to the row without them, yet not the same cells) and the
// odd negative count.
std::shared_ptr<TSMFv2_object> RandomSmf(std::mt19937& rng, std::int32_t n, std::int32_t columns) {
  auto smf = std::make_shared<TSMFv2_object>();
  smf->ParseCounts(std::to_string(n) + " " + std::to_string(columns));
  std::vector<std::string> lines(static_cast<std::size_t>(n) + 1);
  for (std::int32_t r = 1; r <= n; ++r) {
    // Kinds 0 to 2 copy an earlier row, 3 may write explicit zeros, 4 may write negative counts,
    // and the rest are plain. Row 1 has nothing to copy and is made fresh even for a low kind.
    const unsigned kind = rng() % 10;
    if (r > 1 && kind < 3) {
      lines[r] = lines[1 + rng() % (r - 1)];
    } else {
      std::string line;
      for (std::int32_t c = 1; c <= columns; ++c) {
        const unsigned pick = rng() % 6;
        if (pick < 3)
          continue;
        int count = 1 + static_cast<int>(rng() % 3);
        if (kind == 3 && pick == 3)
          count = 0;  // explicit zero
        if (kind == 4 && pick == 4)
          count = -count;  // negative count
        line += std::to_string(c) + " " + std::to_string(count) + " ";
      }
      lines[r] = line;
    }
    smf->ParseRow(r, lines[r]);
  }
  smf->ComputeColumnStatistics();
  smf->SetScaling(1);
  return smf;
}

TEST(PairIndexEquivalence, RandomSmfMatricesGiveTheLoopsPairs) {
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 60; ++trial) {
    const std::int32_t n = 1 + static_cast<std::int32_t>(rng() % 90);
    const std::int32_t columns = 1 + static_cast<std::int32_t>(rng() % 7);
    auto source = std::make_shared<SmfPairIndexSource>(RandomSmf(rng, n, columns), n);
    // Counts are whole numbers, so distances are square roots of whole numbers: 0.999 must find no
    // more than 0.0, while 1.0 and sqrt(2.0) sit exactly on distances that rows can have. -1.0
    // lies below any distance and INFINITY above all of them.
    CheckAllRules(
        source, Rules({0.0, -0.0, 0.5, 0.999, 1.0, std::sqrt(2.0), 1.5, 2.0, 3.0, -1.0, INFINITY}),
        "trial " + std::to_string(trial));
    // Without this check the remaining trials would run on after a failure and bury the first
    // report.
    if (HasFatalFailure())
      return;
  }
}

// A random table whose values come from a set that makes trouble: -0.0 next
// to 0.0, numbers whose differences underflow when squared (1e-200), huge
// ones whose squares overflow, and near-equal ones.
std::shared_ptr<DescriptorTable> RandomTable(std::mt19937& rng, std::int32_t n, std::int32_t d) {
  // 1e-200 squares to 0.0, 3e-162 squares to a subnormal just above zero, 1e200 squares to
  // infinity, and 1.0000000000000002 is the next double after 1.0.
  static const double values[] = {0.0,     -0.0,   1.0,   0.5,    1e-200, 2e-200,
                                  -1e-200, 3e-162, 1e200, -1e200, 2.0,    1.0000000000000002,
                                  0.25,    3.0};
  auto table = std::make_shared<DescriptorTable>();
  table->Resize(n, d);
  for (std::int32_t i = 1; i <= n; ++i) {
    const unsigned kind = rng() % 8;
    for (std::int32_t k = 1; k <= d; ++k) {
      double v = values[rng() % (sizeof values / sizeof values[0])];
      // The source row is drawn anew for each column, so the result can mix several earlier rows.
      // Without the i > 1 test row 1 would take a remainder by zero.
      if (i > 1 && kind < 2)
        v = table->At(1 + rng() % (i - 1), k);  // near copy
      table->Set(i, k, v);
    }
    if (i > 1 && kind == 2) {
      // Another row with one value off by 1e-200 or sign-flipped zeros.
      const std::int32_t from = 1 + static_cast<std::int32_t>(rng() % (i - 1));
      for (std::int32_t k = 1; k <= d; ++k) {
        const double v = table->At(from, k);
        table->Set(i, k, v == 0.0 ? -v : v);
      }
      const std::int32_t k = 1 + static_cast<std::int32_t>(rng() % d);
      // Adding 1e-200 changes only values near zero: 0.0 becomes 1e-200, but 1.0 stays 1.0 after
      // rounding.
      table->Set(i, k, table->At(i, k) + 1e-200);
    }
  }
  return table;
}

TEST(PairIndexEquivalence, RandomTablesGiveTheLoopsPairs) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 60; ++trial) {
    const std::int32_t n = 1 + static_cast<std::int32_t>(rng() % 80);
    const std::int32_t d = 1 + static_cast<std::int32_t>(rng() % 5);
    auto table = RandomTable(rng, n, d);
    auto source = std::make_shared<TablePairIndexSource>(table, n, d);
    // Thresholds that some pairs hit exactly: distances the loop computes.
    std::vector<double> thresholds{0.0, 1e-300, 0.5, 1.0, 2.0, 1e200, -1.0};
    // i runs from 1 to n - 1 so that i + 1 is still a row. With n = 1 there is no pair and the
    // remainder would be by zero, hence the n > 1 condition.
    for (int k = 0; k < 3 && n > 1; ++k) {
      const std::int32_t i = 1 + static_cast<std::int32_t>(rng() % (n - 1));
      thresholds.push_back(source->Distance(i, i + 1));
    }
    CheckAllRules(source, Rules(thresholds), "trial " + std::to_string(trial));
    if (HasFatalFailure())
      return;
  }
}

TEST(PairIndexEquivalence, TinyDifferencesAreDuplicatesAsInTheLoop) {
  // Rows 1, 2 and 3 differ by amounts whose squares underflow: distance 0.0.
  // Row 4 differs by 1e-150, whose square does not: not a duplicate.
  auto table = std::make_shared<DescriptorTable>();
  table->Resize(5, 2);
  const double rows[5][2] = {{1.0, 0.0}, {1.0, 1e-200}, {1.0, -0.0}, {1.0, 1e-150}, {-0.0, 5e-324}};
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 2; ++k)
      table->Set(i + 1, k + 1, rows[i][k]);
  auto source = std::make_shared<TablePairIndexSource>(table, 5, 2);
  NullProgress progress;
  PairIndexStore index(source, DuplicateRule{}, progress);
  EXPECT_EQ(index.DuplicatesOf(1), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(index.DuplicatesOf(2), (std::vector<std::int32_t>{1, 3}));
  EXPECT_TRUE(index.DuplicatesOf(4).empty());
  // Row 5 has a second column as tiny as the rest, but its first column is 1.0 away from every
  // other row.
  EXPECT_TRUE(index.DuplicatesOf(5).empty());
  ExpectSamePairs(*AllPairs(*source, DuplicateRule{}), index, "tiny differences");
}

// Rows on a grid of half steps, mostly distinct, with signed zeros and
// 1e-200 offsets here and there: thousands of groups, many pairs near any
// threshold.
std::shared_ptr<DescriptorTable> GridTable(std::mt19937& rng, std::int32_t n, std::int32_t d) {
  auto table = std::make_shared<DescriptorTable>();
  table->Resize(n, d);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t k = 1; k <= d; ++k) {
      // Values run from 0.0 to 10.0 in steps of 0.5, all exact in binary, so distances such as 0.5
      // and 1.0 fall exactly on the thresholds used with this table.
      double v = 0.5 * static_cast<double>(rng() % 21);
      if (v == 0.0 && rng() % 2)
        v = -0.0;
      // The offset survives only on zeros; 0.5 + 1e-200 rounds back to 0.5.
      if (rng() % 50 == 0)
        v += 1e-200;
      table->Set(i, k, v);
    }
  }
  return table;
}

TEST(PairIndexEquivalence, ThousandsOfRowsOnEveryCore) {
  // Enough distinct rows for the sweep to run on several threads.
  std::mt19937 rng(5);
  auto smf = std::make_shared<SmfPairIndexSource>(RandomSmf(rng, 5000, 9), 5000);
  // Squared distances are whole here, so 2.5 admits those up to 6 (sqrt(6) = 2.449...) and leaves
  // out 7 (sqrt(7) = 2.645...).
  CheckAllRules(smf,
                {DuplicateRule{false, 0.0}, DuplicateRule{true, 1.0}, DuplicateRule{true, 2.5}},
                "5000 SMF rows");
  auto table = std::make_shared<TablePairIndexSource>(GridTable(rng, 5000, 3), 5000, 3);
  CheckAllRules(table,
                {DuplicateRule{false, 0.0}, DuplicateRule{true, 0.5}, DuplicateRule{true, 1.0}},
                "5000 table rows");
}

TEST(PairIndexStore, GroupsIdenticalRowsAndAnswersInAscendingOrder) {
  auto smf = std::make_shared<TSMFv2_object>();
  smf->ParseCounts("6 3");
  const char* lines[] = {"1 2 3 1 ", "2 1 ", "1 2 3 1 ", "", "1 2 3 1 ", ""};
  for (int r = 1; r <= 6; ++r)
    smf->ParseRow(r, lines[r - 1]);
  smf->SetScaling(1);
  NullProgress progress;
  PairIndexStore index(std::make_shared<SmfPairIndexSource>(smf, 6), DuplicateRule{}, progress);
  // The groups are rows 1, 3 and 5, row 2 alone, and the empty rows 4 and 6.
  EXPECT_EQ(index.GroupCount(), 3);
  EXPECT_EQ(index.DuplicatesOf(3), (std::vector<std::int32_t>{1, 5}));
  EXPECT_EQ(index.DuplicatesOf(6), (std::vector<std::int32_t>{4}));
  EXPECT_TRUE(index.DuplicatesOf(2).empty());
  EXPECT_TRUE(index.DuplicatesOf(0).empty());
  EXPECT_TRUE(index.DuplicatesOf(7).empty());
  // sqrt(1 + 1) = 1.414...: rows 2 and 4 are within 1.5, and 1/3/5 vs 2: sqrt(4+1+1).
  index.SetRule(DuplicateRule{true, 1.5}, progress);
  // Row 2 holds a single count of 1, so it is 1.0 from the empty rows. Rows 1, 3 and 5 are sqrt(5)
  // from the empty rows and sqrt(6) from row 2, both beyond 1.5, which leaves one link between
  // groups.
  EXPECT_EQ(index.DuplicatesOf(2), (std::vector<std::int32_t>{4, 6}));
  EXPECT_EQ(index.GroupLinkCount(), 1);
}

using testing::CancelAfter;

TEST(PairIndexStore, CancellingStopsEveryThreadAndThrows) {
  std::mt19937 rng(9);
  auto source = std::make_shared<TablePairIndexSource>(GridTable(rng, 6000, 3), 6000, 3);
  NullProgress quiet;
  PairIndexStore index(source, DuplicateRule{}, quiet);
  CancelAfter cancel(3);
  // No coordinate exceeds 10.0, so no distance exceeds sqrt(300), about 17.3, and 1e300 makes
  // every pair a match.
  EXPECT_THROW(index.SetRule(DuplicateRule{true, 1e300}, cancel), ECancelled);
}

TEST(PairStoreFactory, PicksTheMatrixForSmallSetsAndTheIndexAboveWithTheSameDuplicates) {
  std::mt19937 rng(31);
  // One row more than the limit, so the same data serves on both sides of the boundary: a count
  // equal to the limit still gets the matrix store, one more gets the index.
  std::shared_ptr<TSMFv2_object> smf = RandomSmf(rng, kMatrixPairStoreLimit + 1, 6);
  NullProgress progress;
  const DuplicateRule rule{true, 1.0};
  auto small =
      MakeSmfPairStore(smf, kMatrixPairStoreLimit, rule, PairStoreChoice::Automatic, progress);
  auto large =
      MakeSmfPairStore(smf, kMatrixPairStoreLimit + 1, rule, PairStoreChoice::Automatic, progress);
  EXPECT_NE(dynamic_cast<MatrixPairStore*>(small.get()), nullptr);
  EXPECT_NE(dynamic_cast<PairIndexStore*>(large.get()), nullptr);
  auto matrix =
      MakeSmfPairStore(smf, kMatrixPairStoreLimit + 1, rule, PairStoreChoice::Matrix, progress);
  ExpectSamePairs(*matrix, *large, "SMF");

  auto table = GridTable(rng, 300, 2);
  auto tableIndex = MakeTablePairStore(table, 300, 2, rule, PairStoreChoice::Index, progress);
  auto tableMatrix = MakeTablePairStore(table, 300, 2, rule, PairStoreChoice::Automatic, progress);
  EXPECT_NE(dynamic_cast<MatrixPairStore*>(tableMatrix.get()), nullptr);
  ExpectSamePairs(*tableMatrix, *tableIndex, "table");
  // Fewer compounds in the data than asked for: refused, whichever store.
  EXPECT_THROW(MakeTablePairStore(table, 301, 2, rule, PairStoreChoice::Index, progress),
               std::invalid_argument);
  EXPECT_THROW(
      MakeSmfPairStore(smf, kMatrixPairStoreLimit + 2, rule, PairStoreChoice::Index, progress),
      std::invalid_argument);
}

// Keeps the last status only, so a build that reports nothing leaves it empty and the prefix check
// fails.
class StatusRecorder : public ProgressSink {
 public:
  void SetStatus(const std::string& text) override { last = text; }
  std::string last;
};

TEST(PairStoreFactory, TheIndexReportsTheCalculationStatus) {
  std::mt19937 rng(32);
  StatusRecorder progress;
  MakeTablePairStore(GridTable(rng, 50, 2), 50, 2, DuplicateRule{}, PairStoreChoice::Index,
                     progress);
  // rfind with position 0 can match only at the start, which makes this a prefix test; the
  // percentage after it is left open.
  EXPECT_EQ(progress.last.rfind("Calculations in progress ...      ", 0), 0u) << progress.last;
}

}  // namespace
}  // namespace korvane
