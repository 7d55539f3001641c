#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "descriptors/TSMFv2_object.h"

namespace korvane {

// The distances from one compound to many others, as the all-pairs loop
// needs them: To(j) equals smf.Distance(i, j, 1, 0, offset) to the bit, but
// instead of merging two rows per pair it spreads row i over a dense array
// once and only looks up row j's columns in it.
//
// Why the result is identical: with integer counts below the exactness limit
// every term and every partial sum of the merge's running sum is an integer
// below 2^53, so the double sum is exact and equals
// sum(a^2) + sum(b^2) - 2 * sum(a * b over shared columns), computed here in
// integers. Rows above the limit, scaled matrices and very wide ones take the
// merge (TSMFv2_object::Distance) instead.
//
// One object per thread; the matrix must outlive it and stay unchanged.
class SmfDistanceRow {
 public:
  explicit SmfDistanceRow(const TSMFv2_object& smf);

  void SetRow(std::int32_t i);
  std::int32_t Row() const { return row_; }

  double To(std::int32_t j) const {
    const std::int64_t sj = smf_.RowSquareSum(j);
    if (!exact_ || rowSquares_ < 0 || sj < 0)
      return smf_.Distance(row_, j, 1, 0, 0.05);
    std::int64_t dot = 0;
    for (const SparseCell& c : smf_.RowCells(j)) {
      dot += static_cast<std::int64_t>(dense_[c.Column]) * c.Count;
    }
    return std::sqrt(static_cast<double>(rowSquares_ + sj - 2 * dot));
  }

  // Widest matrix spread into a dense array; wider ones merge.
  static constexpr std::int32_t kMaxDenseColumns = 1 << 22;

 private:
  const TSMFv2_object& smf_;
  bool exact_ = false;
  std::int32_t row_ = 0;
  std::int64_t rowSquares_ = 0;
  std::vector<std::int32_t> dense_;
};

}  // namespace korvane
