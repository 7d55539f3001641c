#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/ProgressSink.h"
#include "descriptors/SparseCell.h"

namespace korvane {

// Candidates for the pairs of count rows that differ in at most K occurrences
// (sum over the columns of |a - b| <= K), found without looking at every pair.
//
// A row of positive counts is the multiset of its occurrences: the tokens
// (column, 1) .. (column, count) of each column. Two rows with L1 difference
// d share (|A| + |B| - d) / 2 tokens, so when d <= K and |A| + |B| > K they
// share at least one, and, the tokens of every row being ordered by one global
// order, they share one among the first |A| - shared + 1 tokens of A and the
// first |B| - shared + 1 of B (the prefix filter). Taken in ascending order of
// size (|B| <= |A|, hence |A| - |B| <= K), that is among the first K + 1
// tokens of A and the first K / 2 + 1 of B. The global order puts rare tokens
// first, so most prefixes only hold tokens few other rows have.
//
// Counts are cut at kCountCap before they become tokens: cutting both rows at
// one same value never increases their difference, and the bound above holds
// for the cut rows with their cut sizes.
//
// Rows whose cut size is at most K may be within K of a row with which they
// share nothing; the index leaves them out (Indexed() is false) and the
// caller compares them another way.
class CountPrefixIndex {
 public:
  static constexpr std::int32_t kCountCap = 64;

  // rows[r]: the cells of row r in ascending column order, all counts
  // positive, when countRow[r]; other rows are never indexed. The cells must
  // stay valid as long as the index. Counts the tokens once for every K.
  CountPrefixIndex(std::vector<std::span<const SparseCell>> rows, std::vector<bool> countRow,
                   ProgressSink& progress);

  // False when the tokens do not fit the index's numbering (then no row is
  // ever indexed).
  bool Usable() const { return usable_; }

  // Builds the prefixes and token lists for differences of at most k on up to
  // `workers` threads (the calling one reports to `progress`). Returns an
  // estimate of the candidate visits the probes will make.
  std::int64_t Prepare(std::int64_t k, int workers, ProgressSink& progress);

  bool Indexed(std::int32_t row) const { return positionOf_[row] >= 0; }
  std::int64_t IndexedCount() const { return static_cast<std::int64_t>(rowAt_.size()); }

  // Calls visit(other) once for each indexed row `other` that comes before
  // `row` in the index's order and may be within K of it; every indexed row
  // within K of `row` is met from one side of the pair. `seen` is the
  // caller's scratch (one per thread), IndexedCount() entries of -1 at first.
  template <class Visit>
  void ForEachCandidate(std::int32_t row, std::vector<std::int32_t>& seen, Visit&& visit) const {
    const std::int32_t p = positionOf_[row];
    if (p < 0)
      return;
    const std::int32_t low = FirstWithin(p);
    const std::int64_t sizeA = sizeAt_[p];
    for (std::int64_t x = prefixStart_[p]; x < prefixStart_[p + 1]; ++x) {
      const std::uint32_t token = prefix_[x];
      const std::int32_t* begin = list_.data() + listStart_[token];
      const std::int32_t* end = list_.data() + listStart_[token + 1];
      if (begin == end)
        continue;
      const std::int32_t* it = begin;
      if (*it < low)
        it = LowerBound(begin, end, low);
      const std::int64_t rankA = prefixRank_[x];
      for (; it != end && *it < p; ++it) {
        const std::int32_t q = *it;
        if (seen[q] == p)
          continue;
        // The shared token the bound promises lies within the first
        // size - shared + 1 tokens of both rows: a meeting further back in
        // either is not it (and that one is met through its own token).
        const std::int64_t sizeB = sizeAt_[q];
        const std::int64_t shared = (sizeA + sizeB - k_ + 1) / 2;
        if (rankA > sizeA - shared || listRank_[it - list_.data()] > sizeB - shared)
          continue;
        seen[q] = p;
        visit(rowAt_[q]);
      }
    }
  }

 private:
  std::int32_t FirstWithin(std::int32_t p) const;
  static const std::int32_t* LowerBound(const std::int32_t* begin, const std::int32_t* end,
                                        std::int32_t value);

  bool usable_ = false;
  std::vector<std::span<const SparseCell>> rows_;
  std::vector<bool> countRow_;
  // Token ids: column c's tokens are base_[c] + 0 .. base_[c] + capOf_[c] - 1,
  // its highest count first, so that the global order (frequency, then id)
  // takes a column's tokens from the top count down; frequency_[id] = count
  // rows holding the token.
  std::uint32_t TokenId(std::int32_t column, std::int32_t count) const {
    return base_[column] + static_cast<std::uint32_t>(capOf_[column] - count);
  }
  std::vector<std::uint32_t> base_;
  std::vector<std::int32_t> capOf_;
  std::vector<std::int32_t> frequency_;
  std::vector<std::int64_t> cutSum_;

  std::int64_t k_ = -1;
  // Indexed rows in ascending order of cut size (then row): rowAt_[p] is the
  // row at position p, positionOf_[row] its position or -1.
  std::vector<std::int32_t> rowAt_;
  std::vector<std::int32_t> positionOf_;
  std::vector<std::int64_t> sizeAt_;
  // Probe prefix of position p: prefix_[prefixStart_[p] .. prefixStart_[p + 1]),
  // rarest first, without the tokens no other row holds.
  std::vector<std::int64_t> prefixStart_;
  std::vector<std::uint32_t> prefix_;
  std::vector<std::int32_t> prefixRank_;  // place among all the row's tokens, 0 first
  // Positions whose index prefix holds token t, ascending:
  // list_[listStart_[t] .. listStart_[t + 1]).
  std::vector<std::int64_t> listStart_;
  std::vector<std::int32_t> list_;
  std::vector<std::int32_t> listRank_;  // the token's place in that position's prefix
};

}  // namespace korvane
