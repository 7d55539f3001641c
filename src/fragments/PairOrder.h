#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// Orders entries 0..count-1 by an integer key exactly as this selection sort
// does:
//
//   for p = 0 .. count-2: m = the first position >= p with the smallest key;
//                         exchange entries p and m
//
// The exchanges make the order among equal keys depend on the starting order
// (the sort is not stable), and fragment texts come out in that order, so the
// result must be the same; but the plain sort is quadratic in the pairs of a
// molecule. The sort takes the entries of the smallest key left in the order
// of their positions q1 < q2 < ... (moved entries have larger keys, so they
// never come between), and step t exchanges p + t with q(t+1). So one scan
// per distinct key finds all exchanges of that key: O(count x keys), and the
// keys (path distances) are few.
//
// keyOf(position) gives the key now at a position; swap(a, b) exchanges two
// entries. positions is working storage the caller keeps between calls.
template <class KeyOf, class Swap>
void OrderLikeSelectionSort(std::size_t count, KeyOf keyOf, Swap swap,
                            std::vector<std::size_t>& positions) {
  std::size_t p = 0;
  while (p + 1 < count) {
    auto lowest = keyOf(p);
    positions.clear();
    for (std::size_t q = p; q < count; ++q) {
      const auto key = keyOf(q);
      if (key < lowest) {
        lowest = key;
        positions.clear();
      }
      if (key == lowest)
        positions.push_back(q);
    }
    for (std::size_t q : positions) {
      if (q != p)
        swap(p, q);
      ++p;
    }
  }
}

}  // namespace korvane
