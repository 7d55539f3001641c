/*
 * Keeps a symmetric matrix as one triangular block, where CellIndex maps either order of a pair to
 * the same cell and SetSize must run before values can be stored.
 */
#include "pairs/TSymMatrix.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace korvane {

// For n = 4, pair (3, 2) becomes a = 2, b = 3: 1 * 8 / 2 + 1 = 5.
std::int64_t TSymMatrix::CellIndex(std::int32_t I, std::int32_t J) const {
  const std::int64_t n = dimension_;
  if (I < 1 || J < 1 || I > n || J > n)
    return -1;
  const std::int64_t a = I < J ? I : J;
  const std::int64_t b = I < J ? J : I;
  return (a - 1) * (2 * n - a + 2) / 2 + (b - a);
}

void TSymMatrix::SetSize(std::int32_t n) {
  if (cells_)
    Clear();
  const std::int64_t count = CellCountFor(n);
  dimension_ = n < 0 ? 0 : n;
  if (count == 0)
    return;
  try {
    cells_.reset(new double[count]());
  } catch (const std::bad_alloc&) {
    // Back to 0, so CellIndex rejects every pair while there is no block.
    dimension_ = 0;
    const double gib = static_cast<double>(count) * sizeof(double) / (1024.0 * 1024.0 * 1024.0);
    char need[64];
    std::snprintf(need, sizeof need, "%.1f GiB", gib);
    throw std::runtime_error("Not enough memory for the distances of " + std::to_string(n) +
                             " compounds (" + std::to_string(count) + " cells, " + need + ")");
  }
  cellCount_ = count;
}

void TSymMatrix::Clear() {
  cells_.reset();
  cellCount_ = 0;
  dimension_ = 0;
}

}  // namespace korvane
