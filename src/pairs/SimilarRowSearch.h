#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/ProgressSink.h"
#include "descriptors/PackedRow.h"

namespace korvane {

// The pairs of count rows whose similarity (CountSimilarity) is at least s,
// found without comparing every pair: a weighted prefix filter with a length
// bound, every candidate decided by the exact quotient, so the pairs are
// those of the all-pairs loop.
//
// Two rows of occurrence sums b <= a with similarity >= s share at least
// I >= s (a + b) / (1 + s) occurrences, and b >= s a. Put every column in one
// global order, rarest first (columns cut into items, see the .cpp). Cut a row into a prefix and
// the rest so that the rest holds fewer than t of its occurrences: when the prefixes of two rows
// have no column in common, every column they share lies in the rest of the row whose prefix ends
// first, so they share fewer than t occurrences. The longer row is cut with t = ceil(s a), the
// shorter with t = ceil(2 s b / (1 + s)); both are at most I. Rows are taken in ascending order of
// their sums; each one looks up the earlier rows whose (shorter) prefixes hold a column of its own
// (longer) prefix and whose sums are at least s times its own.
//
// The bounds are worked out with s lowered by a relative 1e-12, far more than
// the rounding of the quotient, so no pair that passes the exact test is
// ever left out.
class SimilarRowSearch {
 public:
  // rows: distinct, non-empty, canonical count rows (CountRowIsCanonical),
  // valid during the call. Returns each pair (i, j), i < j, of indices into
  // rows whose similarity is >= s, in no particular order. Runs on up to
  // `workers` threads; the calling one reports 0..100 to progress and
  // honours cancellation (ECancelled).
  static std::vector<std::pair<std::int32_t, std::int32_t>> Find(const std::vector<PackedRow>& rows,
                                                                 double s, int workers,
                                                                 ProgressSink& progress);

  // The same pairs by comparing every pair (tests and measurements).
  static std::vector<std::pair<std::int32_t, std::int32_t>> FindByAllPairs(
      const std::vector<PackedRow>& rows, double s);
};

}  // namespace korvane
