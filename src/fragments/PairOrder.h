#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace korvane {

// Orders entries 0..count-1 by a small non-negative integer key exactly as
// this selection sort does:
//
//   for p = 0 .. count-2: m = the first position >= p with the smallest key;
//                         exchange entries p and m
//
// The exchanges make the order among equal keys depend on the starting order
// (the sort is not stable), and fragment texts come out in that order, so the
// result must be the same; but the plain sort is quadratic in the pairs of a
// molecule. This keeps, per key, a min-heap of the positions still holding
// it: the smallest key present is found by a rising pointer (the minimum of
// the unsorted part never decreases) and each exchange moves one position
// between two heaps, O(count log count) in all.
//
// keyOf(position) gives the key now at a position; swap(a, b) exchanges two
// entries. heaps is working storage the caller keeps between calls.
template <class KeyOf, class Swap>
void OrderLikeSelectionSort(std::size_t count, KeyOf keyOf, Swap swap,
                            std::vector<std::vector<std::int32_t>>& heaps) {
  if (count < 2)
    return;
  std::int32_t maxKey = 0;
  for (std::size_t p = 0; p < count; ++p)
    maxKey = std::max(maxKey, keyOf(p));
  if (heaps.size() < static_cast<std::size_t>(maxKey) + 1)
    heaps.resize(static_cast<std::size_t>(maxKey) + 1);
  for (std::int32_t k = 0; k <= maxKey; ++k)
    heaps[static_cast<std::size_t>(k)].clear();
  // Positions pushed in ascending order already form a min-heap.
  for (std::size_t p = 0; p < count; ++p) {
    heaps[static_cast<std::size_t>(keyOf(p))].push_back(static_cast<std::int32_t>(p));
  }
  const auto later = std::greater<std::int32_t>();
  std::int32_t low = 0;
  for (std::size_t p = 0; p + 1 < count; ++p) {
    while (heaps[static_cast<std::size_t>(low)].empty())
      ++low;
    std::vector<std::int32_t>& lowest = heaps[static_cast<std::size_t>(low)];
    const auto m = static_cast<std::size_t>(lowest.front());
    std::pop_heap(lowest.begin(), lowest.end(), later);
    lowest.pop_back();
    if (m == p)
      continue;
    // p is the smallest unsorted position, so it heads its own key's heap;
    // after the exchange that entry sits at m.
    std::vector<std::int32_t>& moved = heaps[static_cast<std::size_t>(keyOf(p))];
    std::pop_heap(moved.begin(), moved.end(), later);
    moved.back() = static_cast<std::int32_t>(m);
    std::push_heap(moved.begin(), moved.end(), later);
    swap(p, m);
  }
}

}  // namespace korvane
