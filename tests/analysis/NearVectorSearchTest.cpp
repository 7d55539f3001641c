// near's search over count vectors keyed by fragment hashes: the pairs of
// comparing every pair, within one set and across two, copies and empty
// rows included, at thresholds below and above 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/NearVectorSearch.h"
#include "core/ProgressSink.h"
#include "pairs/NearPairs.h"

namespace korvane {
namespace {

// Rows of a few families (a base with small changes), some copied exactly
// and some empty, over hashes spread across the whole 64-bit range.
std::vector<CountVectorRow> Rows(std::mt19937_64& random, int count, const std::string& prefix) {
  std::vector<std::uint64_t> columns;
  for (int c = 0; c < 40; ++c)
    columns.push_back(random());
  std::vector<CountVectorRow> rows;
  for (int i = 0; i < count; ++i) {
    CountVectorRow row;
    row.id = prefix + std::to_string(i + 1);
    if (i % 13 != 7) {
      if (i % 5 == 4 && !rows.empty()) {
        row.cells = rows[static_cast<std::size_t>(random() % rows.size())].cells;
      } else {
        const std::size_t family = random() % 4;
        for (std::size_t c = family * 8; c < family * 8 + 10 && c < columns.size(); ++c) {
          if (random() % 5 != 0)
            row.cells.emplace_back(columns[c], 1 + static_cast<std::int32_t>(random() % 3));
        }
        std::sort(row.cells.begin(), row.cells.end());
      }
    }
    for (const auto& [column, n] : row.cells) {
      row.sum += n;
      row.squares += std::int64_t{n} * n;
    }
    row.norm = std::sqrt(static_cast<double>(row.squares));
    rows.push_back(row);
  }
  return rows;
}

using Pairs = std::vector<std::tuple<std::string, std::string, double>>;

Pairs Reference(const std::vector<CountVectorRow>& first, const std::vector<CountVectorRow>* second,
                bool within, double t) {
  Pairs pairs;
  auto add = [&](const CountVectorRow& a, const CountVectorRow& b, double d) {
    pairs.emplace_back(a.id, b.id, d);
  };
  if (!second || within)
    FindNearPairs(first, nullptr, t, add);
  if (second)
    FindNearPairs(first, second, t, add);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

TEST(NearVectorSearch, FindsThePairsOfComparingEveryPair) {
  std::mt19937_64 random(7);
  const std::vector<CountVectorRow> first = Rows(random, 300, "a");
  const std::vector<CountVectorRow> second = Rows(random, 200, "b");
  for (const double t : {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 6.0}) {
    for (const int mode : {0, 1, 2}) {  // within, across, across and within
      SCOPED_TRACE("t " + std::to_string(t) + ", mode " + std::to_string(mode));
      const std::vector<CountVectorRow>* other = mode == 0 ? nullptr : &second;
      Pairs found;
      NullProgress quiet;
      FindNearVectorPairs(first, other, t, mode == 2, quiet,
                          [&](const CountVectorRow& a, const CountVectorRow& b, double d) {
                            found.emplace_back(a.id, b.id, d);
                          });
      std::sort(found.begin(), found.end());
      const Pairs expected = Reference(first, other, mode == 2, t);
      EXPECT_EQ(found, expected);
      EXPECT_FALSE(expected.empty());
    }
  }
}

}  // namespace
}  // namespace korvane
