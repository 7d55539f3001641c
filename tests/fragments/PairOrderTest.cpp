// The pair order of the sequences: the same order as the plain selection
// sort, equal keys included.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fragments/PairOrder.h"

namespace korvane {
namespace {

// The selection sort the pair order must reproduce, as plainly as it reads.
std::vector<int> SelectionSorted(std::vector<int> keys, std::vector<int>& ids) {
  for (std::size_t p = 0; p + 1 < keys.size(); ++p) {
    std::size_t m = p;
    for (std::size_t q = p + 1; q < keys.size(); ++q)
      if (keys[q] < keys[m])
        m = q;
    std::swap(keys[p], keys[m]);
    std::swap(ids[p], ids[m]);
  }
  return keys;
}

TEST(PairOrder, MatchesTheSelectionSortExactly) {
  std::mt19937 random(12345);
  std::vector<std::size_t> positions;
  for (int round = 0; round < 500; ++round) {
    std::size_t count = random() % 200;
    int range = 1 + static_cast<int>(random() % 9);
    std::vector<int> keys(count);
    for (int& k : keys)
      k = 1 + static_cast<int>(random() % static_cast<unsigned>(range));
    std::vector<int> expectedIds(count);
    for (std::size_t i = 0; i < count; ++i)
      expectedIds[i] = static_cast<int>(i);
    std::vector<int> ids = expectedIds;
    std::vector<int> sortedKeys = keys;
    SelectionSorted(sortedKeys, expectedIds);

    OrderLikeSelectionSort(
        count, [&](std::size_t p) { return keys[p]; },
        [&](std::size_t a, std::size_t b) {
          std::swap(keys[a], keys[b]);
          std::swap(ids[a], ids[b]);
        },
        positions);
    ASSERT_EQ(ids, expectedIds) << "round " << round;
  }
}

}  // namespace
}  // namespace korvane
