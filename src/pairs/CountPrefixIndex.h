#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/ProgressSink.h"
#include "descriptors/PackedRow.h"
#include "descriptors/SparseCell.h"

namespace korvane {

// Candidates for the pairs of count rows that differ in at most K occurrences
// (sum over the columns of |a - b| <= K), found without looking at every pair.
//
// A row of positive counts is the multiset of its occurrences: the tokens
// (column, 1) .. (column, count) of each column. Two rows with L1 difference
// d share (|A| + |B| - d) / 2 tokens, so when d <= K and both hold more than
// K tokens they share at least K / 2 + 1 >= 2. The tokens of every row being
// ordered by one global order, the first two shared tokens lie among the
// first |A| - shared + 2 tokens of A and the first |B| - shared + 2 of B (the
// prefix filter, asking for two meetings). Taken in ascending order of size
// (|B| <= |A|, hence |A| - |B| <= K), those prefixes are at most the first
// K + 2 tokens of A and the first K / 2 + 2 of B. The global order puts rare
// tokens first, so most prefixes only hold tokens few other rows have, and
// two rows rarely meet twice by chance.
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
  CountPrefixIndex(std::vector<PackedRow> rows, std::vector<bool> countRow, ProgressSink& progress);

  // False when the tokens do not fit the index's numbering (then no row is
  // ever indexed).
  bool Usable() const { return usable_; }

  // Builds the prefixes and token lists for differences of at most k on up to
  // `workers` threads (the calling one reports to `progress`). With `lengths`
  // (one finite value per row), rows whose lengths differ by more than
  // `width` are not wanted as pairs and may be left out. Returns an estimate
  // of the candidate visits the probes will make.
  std::int64_t Prepare(std::int64_t k, int workers, ProgressSink& progress,
                       const std::vector<double>* lengths = nullptr, double width = 0.0);

  bool Indexed(std::int32_t row) const { return positionOf_[row] >= 0; }
  std::int64_t IndexedCount() const { return static_cast<std::int64_t>(rowAt_.size()); }

  // What one thread needs while it probes; made by MakeScratch().
  struct Scratch {
    std::vector<std::int32_t> seen;   // per position: last probing position
    std::vector<std::uint8_t> hits;   // and the tokens it met there (up to 2)
    std::vector<std::int64_t> dense;  // the probing row's counts by column
  };
  Scratch MakeScratch() const;

  // Calls visit(other) once for each indexed row `other` that comes before
  // `row` in the index's order and differs from it in at most K occurrences
  // (sum of |a - b| over the uncut counts, exact in integers); every pair of
  // indexed rows within K is met from one side.
  template <class Visit>
  void ForEachCandidate(std::int32_t row, Scratch& scratch, Visit&& visit) const {
    const std::int32_t p = positionOf_[row];
    if (p < 0)
      return;
    const PackedRow cellsA = rows_[row];
    std::int64_t sumA = 0;
    if (!scratch.dense.empty()) {
      for (const SparseCell& c : cellsA) {
        scratch.dense[c.Column] = c.Count;
        sumA += c.Count;
      }
    }
    const std::int32_t low = FirstWithin(p);
    const std::int64_t sizeA = sizeAt_[p];
    const double lengthA = lengthAt_[p];
    for (std::int64_t x = prefixStart_[p]; x < prefixStart_[p + 1]; ++x) {
      const std::uint32_t token = prefix_[x];
      const Entry* begin = list_.data() + listStart_[token];
      const Entry* end = list_.data() + listStart_[token + 1];
      if (begin == end)
        continue;
      const Entry* it = begin;
      if (it->position < low)
        it = LowerBound(begin, end, low);
      const std::int64_t rankA = prefixRank_[x];
      for (; it != end && it->position < p; ++it) {
        if (std::fabs(lengthA - it->length) > lengthWidth_)
          continue;
        const std::int32_t q = it->position;
        // The first two shared tokens lie within the first size - shared + 2
        // tokens of both rows: a meeting further back in either is not one
        // of them.
        const std::int64_t sizeB = it->size;
        const std::int64_t shared = (sizeA + sizeB - k_ + 1) / 2;
        if (rankA > sizeA - shared + 1 || it->rank > sizeB - shared + 1)
          continue;
        if (scratch.seen[q] != p) {
          scratch.seen[q] = p;
          scratch.hits[q] = 1;
          continue;
        }
        if (++scratch.hits[q] != 2)
          continue;
        if (scratch.dense.empty() || WithinK(scratch.dense, sumA, rows_[rowAt_[q]]))
          visit(rowAt_[q]);
      }
    }
    if (!scratch.dense.empty()) {
      for (const SparseCell& c : cellsA)
        scratch.dense[c.Column] = 0;
    }
  }

 private:
  struct Entry {
    std::int32_t position;
    std::int32_t rank;  // the token's place in that position's prefix
    std::int32_t size;  // that position's cut size
    float length;       // that row's length, to the nearest float
  };

  std::int32_t FirstWithin(std::int32_t p) const;
  static const Entry* LowerBound(const Entry* begin, const Entry* end, std::int32_t position);

  // Whether row B is within K of the row spread over `dense` (sum sumA).
  bool WithinK(const std::vector<std::int64_t>& dense, std::int64_t sumA,
               const PackedRow& cellsB) const {
    std::int64_t differ = 0, sharedA = 0;
    for (const SparseCell& c : cellsB) {
      const std::int64_t a = dense[c.Column];
      differ += a > c.Count ? a - c.Count : c.Count - a;
      sharedA += a;
      if (differ > k_)
        return false;
    }
    return differ + (sumA - sharedA) <= k_;
  }

  bool usable_ = false;
  std::vector<PackedRow> rows_;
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
  // Each position's length as its entries hold it, and the widest difference
  // of two such lengths that may still be wanted (infinite: no filter).
  std::vector<float> lengthAt_;
  double lengthWidth_ = 0.0;
  // Probe prefix of position p: prefix_[prefixStart_[p] .. prefixStart_[p + 1]),
  // rarest first, without the tokens no other row holds.
  std::vector<std::int64_t> prefixStart_;
  std::vector<std::uint32_t> prefix_;
  std::vector<std::int32_t> prefixRank_;  // place among all the row's tokens, 0 first
  // Positions whose index prefix holds token t, ascending:
  // list_[listStart_[t] .. listStart_[t + 1]).
  std::vector<std::int64_t> listStart_;
  std::vector<Entry> list_;
  // Largest column of a count row (the probes' dense rows span 0..it).
  std::int64_t maxColumn_ = 0;
};

}  // namespace korvane
