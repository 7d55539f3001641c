/*
 * Merges two column-ordered count rows in a single pass to get their similarity, and checks the
 * ordering and positive counts that the merge relies on.
 */
#include "descriptors/CountSimilarity.h"

namespace korvane {

double CountSimilarity(PackedRow a, PackedRow b) {
  std::int64_t sumA = 0, sumB = 0, shared = 0;
  auto x = a.begin();
  auto y = b.begin();
  while (x != a.end() && y != b.end()) {
    const SparseCell ca = *x, cb = *y;
    if (ca.Column == cb.Column) {
      sumA += ca.Count;
      sumB += cb.Count;
      shared += ca.Count < cb.Count ? ca.Count : cb.Count;
      ++x;
      ++y;
    } else if (ca.Column < cb.Column) {
      sumA += ca.Count;
      ++x;
    } else {
      sumB += cb.Count;
      ++y;
    }
  }
  // Leftover cells share nothing but still raise their row's sum: {1:2, 3:1} against {1:1} gives 1
  // / (3 + 1 - 1).
  for (; x != a.end(); ++x)
    sumA += x->Count;
  for (; y != b.end(); ++y)
    sumB += y->Count;
  return SimilarityOfOverlap(shared, sumA, sumB);
}

bool CountRowIsCanonical(PackedRow row) {
  std::int64_t previous = INT64_MIN;
  for (const SparseCell c : row) {
    if (c.Count <= 0 || c.Column <= previous)
      return false;
    previous = c.Column;
  }
  return true;
}

}  // namespace korvane
