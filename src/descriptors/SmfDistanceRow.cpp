/*
 * Decides once whether integer lookups can replace merging, then keeps the dense array holding
 * just the current row's counts.
 */
#include "descriptors/SmfDistanceRow.h"

namespace korvane {

SmfDistanceRow::SmfDistanceRow(const TSMFv2_object& smf) : smf_(smf) {
  // Only unscaled counts are plain integers; modes 2 to 5 scale them.
  const bool unscaled = smf.ScalingMode < 2 || smf.ScalingMode > 5;
  exact_ = unscaled && smf.DescriptorKind == 1 && smf.SparseCount() <= kMaxDenseColumns;
  if (exact_)
    dense_.assign(static_cast<size_t>(smf.SparseCount()) + 1, 0);
}

void SmfDistanceRow::SetRow(std::int32_t i) {
  if (exact_) {
    // row_ still names the old row, so zeroing its cells empties the array; row 0, the initial
    // one, has none.
    for (const SparseCell& c : smf_.RowCells(row_))
      dense_[c.Column] = 0;
    for (const SparseCell& c : smf_.RowCells(i))
      dense_[c.Column] = c.Count;
  }
  row_ = i;
  rowSquares_ = smf_.RowSquareSum(i);
}

}  // namespace korvane
