// The similarity search must find exactly the pairs of the all-pairs loop
// over CountSimilarity, at similarities that occur in the data and one step
// either side of them, with copies, rows without fragments and rows the
// writer would not make (explicit zeros).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "descriptors/CountSimilarity.h"
#include "descriptors/DescriptorTable.h"
#include "descriptors/PackedCellRows.h"
#include "descriptors/TSMFv2_object.h"
#include "pairs/PairStoreFactory.h"
#include "pairs/SimilarRowSearch.h"
#include "pairs/SimilarityPairStore.h"

namespace korvane {
namespace {

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

Pairs Sorted(Pairs pairs) {
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

DuplicateRule SimilarityRule(double s) {
  DuplicateRule rule;
  rule.similarityMode = true;
  rule.similarity = s;
  return rule;
}

// Rows of a few dozen columns with skewed counts: common columns in most
// rows, rare ones in few, near copies of earlier rows (one count changed).
PackedCellRows RandomRows(std::mt19937& rng, std::int32_t n, std::int32_t columns) {
  PackedCellRows rows;
  std::vector<std::vector<SparseCell>> made;
  for (std::int32_t r = 0; r < n; ++r) {
    std::vector<SparseCell> cells;
    if (r > 0 && rng() % 4 == 0) {
      cells = made[rng() % made.size()];
      if (!cells.empty()) {
        SparseCell& c = cells[rng() % cells.size()];
        c.Count += 1 + static_cast<std::int32_t>(rng() % 2);
      }
    } else {
      for (std::int32_t c = 1; c <= columns; ++c) {
        // Column c is in about 1 row in c.
        if (rng() % static_cast<unsigned>(c) != 0)
          continue;
        cells.push_back({c, 1 + static_cast<std::int32_t>(rng() % (c < 4 ? 40 : 3))});
      }
    }
    made.push_back(cells);
    rows.Append(cells);
  }
  return rows;
}

std::vector<PackedRow> Views(const PackedCellRows& rows) {
  std::vector<PackedRow> views;
  for (std::int64_t r = 0; r < rows.Count(); ++r)
    views.push_back(rows.Row(r));
  return views;
}

// Thresholds where the answer changes: similarities of actual pairs, and the
// doubles just above and below them.
std::vector<double> ThresholdsAt(const std::vector<PackedRow>& rows, std::mt19937& rng) {
  std::vector<double> ss{1.0, 0.5, 0.8, 0.95};
  for (int k = 0; k < 6; ++k) {
    const double v = CountSimilarity(rows[rng() % rows.size()], rows[rng() % rows.size()]);
    if (v <= 0.0)
      continue;
    ss.push_back(v);
    ss.push_back(std::nextafter(v, 0.0));
    if (v < 1.0)
      ss.push_back(std::nextafter(v, 2.0));
  }
  return ss;
}

TEST(SimilarRowSearch, FindsTheAllPairsLoopsPairsOnRandomCounts) {
  std::mt19937 rng(20261216);
  for (int trial = 0; trial < 30; ++trial) {
    const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 200);
    const PackedCellRows rows = RandomRows(rng, n, 5 + static_cast<std::int32_t>(rng() % 40));
    // The search takes distinct rows with fragments, as the store hands them.
    std::vector<PackedRow> distinct;
    std::set<std::vector<std::pair<int, int>>> met;
    for (const PackedRow row : Views(rows)) {
      std::vector<std::pair<int, int>> cells;
      for (const SparseCell c : row)
        cells.emplace_back(c.Column, c.Count);
      if (!cells.empty() && met.insert(cells).second)
        distinct.push_back(row);
    }
    for (const double s : ThresholdsAt(Views(rows), rng)) {
      NullProgress progress;
      for (const int workers : {1, 3}) {
        EXPECT_EQ(Sorted(SimilarRowSearch::Find(distinct, s, workers, progress)),
                  SimilarRowSearch::FindByAllPairs(distinct, s))
            << "trial " << trial << ", s " << s << ", " << workers << " threads";
      }
    }
  }
}

// s = 1 is the exact duplicates: the quotient of two whole sums is 1.0 only
// when they are equal, which the sums of min and max are only for equal rows.
// Rows one occurrence apart fall just short of it.
TEST(SimilarRowSearch, SimilarityOneIsEqualCountsAndNothingElse) {
  PackedCellRows rows;
  std::vector<SparseCell> big;
  for (std::int32_t c = 1; c <= 2000; ++c)
    big.push_back({c, 1000});
  rows.Append(big);
  big.back().Count += 1;
  rows.Append(big);
  rows.Append(std::vector<SparseCell>{{1, 1}});
  const std::vector<PackedRow> views = Views(rows);
  EXPECT_LT(CountSimilarity(views[0], views[1]), 1.0);
  EXPECT_EQ(CountSimilarity(views[0], views[0]), 1.0);
  NullProgress progress;
  EXPECT_TRUE(SimilarRowSearch::Find(views, 1.0, 2, progress).empty());
  // 1999999 / 2000000 passes at itself, not one double above.
  const double v = CountSimilarity(views[0], views[1]);
  EXPECT_EQ(v, 2000000.0 / 2000001.0);
  EXPECT_EQ(SimilarRowSearch::Find(views, v, 1, progress), (Pairs{{0, 1}}));
  EXPECT_TRUE(SimilarRowSearch::Find(views, std::nextafter(v, 2.0), 1, progress).empty());
}

std::shared_ptr<TSMFv2_object> SmfOf(const std::vector<std::string>& lines, std::int32_t columns) {
  auto smf = std::make_shared<TSMFv2_object>();
  smf->ParseCounts(std::to_string(lines.size()) + " " + std::to_string(columns));
  for (std::size_t r = 0; r < lines.size(); ++r)
    smf->ParseRow(static_cast<std::int32_t>(r + 1), lines[r]);
  smf->ComputeColumnStatistics();
  smf->SetScaling(1);
  return smf;
}

// What the store answers, compound by compound, against the loop over the
// rows as the definition reads them.
void ExpectLoopsPairs(const PairStore& store, const std::vector<std::vector<int>>& dense, double s,
                      const std::string& what) {
  const auto n = static_cast<std::int32_t>(dense.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    std::vector<std::int32_t> expected;
    for (std::int32_t j = 1; j <= n; ++j) {
      if (j == i)
        continue;
      std::int64_t shared = 0, sumA = 0, sumB = 0;
      for (std::size_t c = 0; c < dense[i - 1].size(); ++c) {
        shared += std::min(dense[i - 1][c], dense[j - 1][c]);
        sumA += dense[i - 1][c];
        sumB += dense[j - 1][c];
      }
      if (SimilarityOfOverlap(shared, sumA, sumB) >= s)
        expected.push_back(j);
    }
    ASSERT_EQ(store.DuplicatesOf(i), expected) << what << ", compound " << i;
  }
}

// Copies share a group, rows without fragments pair with nothing (not even
// each other), and rows with explicit zeros count as their vectors do.
TEST(SimilarityPairStore, GivesTheLoopsPairsForOddRows) {
  const std::vector<std::string> lines{
      "1 2 2 1 3 1 ",      // a
      "1 2 2 1 3 1 ",      // a again
      "",                  // nothing
      "",                  // nothing again
      "1 2 2 1 3 1 4 0 ",  // a with an explicit zero
      "1 2 2 1 ",          // a less one
      "4 0 ",              // nothing, written as a zero
      "4 5 ",
  };
  std::vector<std::vector<int>> dense{{2, 1, 1, 0}, {2, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                                      {2, 1, 1, 0}, {2, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 5}};
  NullProgress progress;
  for (const double s : {1.0, 0.75, std::nextafter(0.75, 2.0), 0.1}) {
    auto store = MakeSmfPairStore(SmfOf(lines, 4), 8, SimilarityRule(s), PairStoreChoice::Automatic,
                                  progress);
    ExpectLoopsPairs(*store, dense, s, "s " + std::to_string(s));
  }
}

TEST(SimilarityPairStore, RefusesNegativeCountsAndValuesThatAreNotCounts) {
  NullProgress progress;
  try {
    MakeSmfPairStore(SmfOf({"1 2 ", "1 1 2 -3 "}, 2), 2, SimilarityRule(0.5),
                     PairStoreChoice::Automatic, progress);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "compound 2, descriptor 2: the count -3 is negative; a similarity needs counts "
                 "of 0 or more");
  }
  auto table = std::make_shared<DescriptorTable>();
  table->Resize(2, 3);
  for (std::int32_t k = 1; k <= 3; ++k) {
    table->Set(1, k, k);
    table->Set(2, k, k);
  }
  auto store =
      MakeTablePairStore(table, 2, 3, SimilarityRule(1.0), PairStoreChoice::Automatic, progress);
  EXPECT_EQ(store->DuplicatesOf(1), (std::vector<std::int32_t>{2}));
  for (const double bad : {-1.0, 0.5, std::nan("")}) {
    table->Set(2, 3, bad);
    try {
      MakeTablePairStore(table, 2, 3, SimilarityRule(0.5), PairStoreChoice::Automatic, progress);
      FAIL() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("compound 2, descriptor 3: the value "),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace korvane
