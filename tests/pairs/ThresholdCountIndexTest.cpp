// The threshold search through the count index must report exactly the pairs
// of the all-pairs loop: on random sparse counts and on the fragment counts of
// real structures, at thresholds equal to distances of the data and one step
// either side of them, with the rows the index cannot take swept beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "descriptors/DescriptorTable.h"
#include "pairs/DistanceLoops.h"
#include "pairs/MatrixPairStore.h"
#include "pairs/PairIndexStore.h"
#include "pairs/SmfPairIndexSource.h"
#include "descriptors/TSMFv2_object.h"
#include "pairs/TablePairIndexSource.h"
#include "support/CancelAfter.h"

namespace korvane {
namespace {

using Search = PairIndexStore::ThresholdSearch;

std::unique_ptr<MatrixPairStore> AllPairs(const SmfPairIndexSource& source) {
  auto matrix = std::make_unique<TSymMatrix>();
  NullProgress progress;
  SmfDistanceLoop(source.Matrix(), source.Count(), *matrix, progress);
  return std::make_unique<MatrixPairStore>(std::move(matrix), DuplicateRule{});
}

void ExpectSamePairs(const PairStore& expected, const PairStore& actual, const std::string& what) {
  ASSERT_EQ(expected.CompoundCount(), actual.CompoundCount()) << what;
  for (std::int32_t n = 1; n <= expected.CompoundCount(); ++n)
    ASSERT_EQ(expected.DuplicatesOf(n), actual.DuplicatesOf(n)) << what << ", compound " << n;
}

// Every threshold against the loop, with the index wherever it applies and
// with the search the store picks itself.
void CheckThresholds(const std::shared_ptr<const SmfPairIndexSource>& source,
                     const std::vector<double>& thresholds, const std::string& what) {
  NullProgress progress;
  auto reference = AllPairs(*source);
  PairIndexStore indexed(source, DuplicateRule{}, progress);
  indexed.ChooseThresholdSearch(Search::CountIndex);
  PairIndexStore cheapest(source, DuplicateRule{}, progress);
  for (double t : thresholds) {
    const DuplicateRule rule{true, t};
    const std::string label = what + ", threshold " + std::to_string(t);
    reference->SetRule(rule, progress);
    indexed.SetRule(rule, progress);
    cheapest.SetRule(rule, progress);
    // Up to 2, K is at most 4 and most rows are larger: the index applies.
    if (t >= 1.0 && t <= 2.0) {
      EXPECT_TRUE(indexed.UsedCountIndex()) << label;
    }
    ExpectSamePairs(*reference, indexed, label + ", index");
    ExpectSamePairs(*reference, cheapest, label + ", cheapest");
    if (::testing::Test::HasFatalFailure())
      return;
  }
}

// Distances the loop computes between some pairs of rows, each with its two
// neighbouring doubles: the pair just inside, at and just outside.
std::vector<double> ThresholdsAtDistances(const SmfPairIndexSource& source, std::mt19937& rng,
                                          int wanted, double largest) {
  std::vector<double> thresholds{1.0, 2.0};
  const std::int32_t n = source.Count();
  for (int tries = 0; tries < 200 * wanted && static_cast<int>(thresholds.size()) < 3 * wanted;
       ++tries) {
    const std::int32_t i = 1 + static_cast<std::int32_t>(rng() % n);
    const std::int32_t j = 1 + static_cast<std::int32_t>(rng() % n);
    if (i == j)
      continue;
    const double d = source.Distance(std::min(i, j), std::max(i, j));
    if (d < 1.0 || d > largest)
      continue;
    thresholds.push_back(std::nextafter(d, 0.0));
    thresholds.push_back(d);
    thresholds.push_back(std::nextafter(d, INFINITY));
  }
  return thresholds;
}

struct CountCase {
  unsigned seed;
  std::int32_t rows;
  std::int32_t columns;
  int presentPercent;   // chance of a column in a fresh row
  int maxCount;         // counts 1..maxCount, mostly small
  int editedPercent;    // rows made from an earlier one by a few edits
  int tinyPercent;      // rows of at most three occurrences
  int negativePercent;  // rows with a negative count (swept)
  int messyPercent;     // rows with an explicit zero count (swept)
};

// Cells of one row as a matrix line; `messy` writes one absent column with
// an explicit zero count (the same vector, yet not a row the index takes).
std::string Line(const std::vector<int>& counts, bool messy, std::mt19937& rng) {
  const std::size_t zero = messy ? 1 + rng() % (counts.size() - 1) : 0;
  std::string line;
  for (std::size_t c = 1; c < counts.size(); ++c) {
    if (counts[c] != 0 || c == zero)
      line += std::to_string(c) + " " + std::to_string(counts[c]) + " ";
  }
  return line;
}

std::shared_ptr<SmfPairIndexSource> RandomCounts(const CountCase& k) {
  std::mt19937 rng(k.seed);
  auto smf = std::make_shared<TSMFv2_object>();
  smf->ParseCounts(std::to_string(k.rows) + " " + std::to_string(k.columns));
  std::vector<std::vector<int>> rows(static_cast<std::size_t>(k.rows) + 1);
  auto count = [&] {
    int v = 1;
    while (v < k.maxCount && rng() % 3 == 0)
      v = std::min(k.maxCount, v * 2 + static_cast<int>(rng() % 2));
    return v;
  };
  for (std::int32_t r = 1; r <= k.rows; ++r) {
    std::vector<int>& row = rows[r];
    row.assign(static_cast<std::size_t>(k.columns) + 1, 0);
    const int kind = static_cast<int>(rng() % 100);
    if (kind < k.tinyPercent) {
      for (int e = static_cast<int>(rng() % 4); e > 0; --e)
        ++row[1 + rng() % k.columns];
    } else if (r > 1 && kind < k.tinyPercent + k.editedPercent) {
      row = rows[1 + rng() % (r - 1)];
      for (int e = 1 + static_cast<int>(rng() % 5); e > 0; --e) {
        int& v = row[1 + rng() % k.columns];
        v = std::max(0, v + (rng() % 2 ? 1 : -1));
      }
    } else {
      for (std::int32_t c = 1; c <= k.columns; ++c) {
        if (static_cast<int>(rng() % 100) < k.presentPercent)
          row[c] = count();
      }
    }
    std::vector<int> written = row;
    if (static_cast<int>(rng() % 100) < k.negativePercent) {
      written[1 + rng() % k.columns] = -count();
    }
    const bool messy = static_cast<int>(rng() % 100) < k.messyPercent;
    smf->ParseRow(r, Line(written, messy, rng));
  }
  smf->ComputeColumnStatistics();
  smf->SetScaling(1);
  return std::make_shared<SmfPairIndexSource>(smf, k.rows);
}

TEST(ThresholdCountIndex, RandomCountMatricesGiveTheLoopsPairs) {
  const CountCase cases[] = {
      // seed rows cols present max edited tiny negative messy
      {1, 300, 40, 10, 3, 50, 5, 0, 0},    // sparse, many near copies
      {2, 250, 8, 60, 5, 40, 5, 0, 0},     // few columns: every token common
      {3, 200, 150, 4, 200, 50, 0, 0, 0},  // counts beyond the cut of the tokens
      {4, 300, 30, 15, 4, 50, 30, 0, 0},   // many rows too small to index
      {5, 300, 25, 20, 3, 50, 5, 10, 10},  // rows that only the sweep takes
      {6, 120, 12, 30, 2, 70, 10, 5, 5},   // small, dense in pairs
      {7, 4200, 50, 10, 3, 50, 5, 2, 2},   // enough rows for every core
  };
  for (const CountCase& k : cases) {
    auto source = RandomCounts(k);
    std::mt19937 rng(k.seed * 7919u);
    const bool large = k.rows > 1000;
    std::vector<double> thresholds = ThresholdsAtDistances(*source, rng, large ? 2 : 12, 4.0);
    thresholds.push_back(0.5);
    if (!large)
      thresholds.push_back(1e6);  // K beyond every row: the sweep alone
    CheckThresholds(source, thresholds, "case " + std::to_string(k.seed));
    if (HasFatalFailure())
      return;
  }
}

TEST(ThresholdCountIndex, FragmentCountsOfRealStructuresGiveTheLoopsPairs) {
  // The fragment counts of the structures in norm_rings.sdf.
  auto smf = std::make_shared<TSMFv2_object>();
  smf->LoadFromFile(std::string(KORVANE_TEST_DATA) + "/norm_rings_default.SMF");
  smf->SetScaling(1);
  const std::int32_t n = smf->CompoundCount();
  ASSERT_GT(n, 40);
  auto source = std::make_shared<SmfPairIndexSource>(smf, n);
  // Every distance up to 4 that occurs, with its neighbours.
  std::vector<double> thresholds;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = i + 1; j <= n; ++j) {
      const double d = source->Distance(i, j);
      if (d >= 1.0 && d <= 4.0) {
        thresholds.push_back(std::nextafter(d, 0.0));
        thresholds.push_back(d);
        thresholds.push_back(std::nextafter(d, INFINITY));
      }
    }
  }
  std::sort(thresholds.begin(), thresholds.end());
  thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
  ASSERT_GT(thresholds.size(), 10u);
  CheckThresholds(source, thresholds, "norm_rings");
}

TEST(ThresholdCountIndex, PairsWhoseDistanceRoundsDownOntoTheThresholdAreKept) {
  // Two rows of 40 shared occurrences, one with s more in columns of its
  // own: squared distance s, computed distance sqrt(s) rounded. Where that
  // rounded value squared falls below s, a bound of floor(t * t) on the
  // occurrences would lose the pair.
  int traps = 0;
  for (int s = 2; s <= 30; ++s) {
    const double t = std::sqrt(static_cast<double>(s));
    if (t * t < s)
      ++traps;
    auto smf = std::make_shared<TSMFv2_object>();
    smf->ParseCounts("3 " + std::to_string(40 + s + 1));
    std::string shared;
    for (int c = 1; c <= 40; ++c)
      shared += std::to_string(c) + " 1 ";
    std::string more = shared;
    for (int c = 41; c < 41 + s; ++c)
      more += std::to_string(c) + " 1 ";
    smf->ParseRow(1, shared);
    smf->ParseRow(2, more);
    smf->ParseRow(3, shared + std::to_string(41 + s) + " 9 ");
    smf->SetScaling(1);
    auto source = std::make_shared<SmfPairIndexSource>(smf, 3);
    ASSERT_EQ(source->Distance(1, 2), t);
    NullProgress progress;
    PairIndexStore index(source, DuplicateRule{true, t}, progress);
    index.ChooseThresholdSearch(Search::CountIndex);
    index.SetRule(DuplicateRule{true, t}, progress);
    EXPECT_TRUE(index.UsedCountIndex());
    EXPECT_EQ(index.DuplicatesOf(1), (std::vector<std::int32_t>{2})) << "s = " << s;
    index.SetRule(DuplicateRule{true, std::nextafter(t, 0.0)}, progress);
    EXPECT_TRUE(index.DuplicatesOf(1).empty()) << "s = " << s;
  }
  EXPECT_GT(traps, 0);
}

TEST(ThresholdCountIndex, TablesOfRealsTakeTheSweep) {
  // Integer and non-integer values side by side: no count rows, so even when
  // asked for the index the store sweeps, with the loop's pairs.
  std::mt19937 rng(11);
  const std::int32_t n = 400, d = 3;
  auto table = std::make_shared<DescriptorTable>();
  table->Resize(n, d);
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t k = 1; k <= d; ++k) {
      double v = static_cast<double>(rng() % 6);
      if (i % 3 == 0)
        v += 0.25 * static_cast<double>(rng() % 4);
      table->Set(i, k, v);
    }
  }
  auto source = std::make_shared<TablePairIndexSource>(table, n, d);
  NullProgress progress;
  auto matrix = std::make_unique<TSymMatrix>();
  TableDistanceLoop(*table, n, d, *matrix, progress);
  MatrixPairStore reference(std::move(matrix), DuplicateRule{});
  PairIndexStore index(source, DuplicateRule{}, progress);
  index.ChooseThresholdSearch(Search::CountIndex);
  for (double t : {1.0, source->Distance(1, 2), std::sqrt(2.0), 2.5}) {
    reference.SetRule(DuplicateRule{true, t}, progress);
    index.SetRule(DuplicateRule{true, t}, progress);
    EXPECT_FALSE(index.UsedCountIndex());
    ExpectSamePairs(reference, index, "threshold " + std::to_string(t));
  }
}

using testing::CancelAfter;

TEST(ThresholdCountIndex, CancellingTheIndexedSearchThrows) {
  const CountCase big{8, 6000, 60, 10, 3, 30, 0, 0, 0};
  auto source = RandomCounts(big);
  NullProgress quiet;
  PairIndexStore index(source, DuplicateRule{}, quiet);
  index.ChooseThresholdSearch(Search::CountIndex);
  for (int calls : {0, 2, 5}) {
    CancelAfter cancel(calls);
    EXPECT_THROW(index.SetRule(DuplicateRule{true, 3.0}, cancel), ECancelled);
  }
  // Still usable afterwards.
  index.SetRule(DuplicateRule{true, 3.0}, quiet);
  EXPECT_TRUE(index.UsedCountIndex());
}

}  // namespace
}  // namespace korvane
