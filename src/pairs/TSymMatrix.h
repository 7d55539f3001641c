#pragma once

#include <cstdint>
#include <memory>

namespace korvane {

// The distance of every unordered pair of compounds 1..n, one 8-byte real per
// pair, upper triangle with the diagonal, row by row: pair {i, j} with
// a = min, b = max sits at (a - 1)(2n - a + 2)/2 + (b - a). One contiguous
// block, 64-bit positions, so sizes above 65535 compounds work while memory
// lasts. Indices outside 1..n read 0.0 and are ignored on write.
class TSymMatrix {
 public:
  TSymMatrix() = default;

  std::int64_t CellIndex(std::int32_t I, std::int32_t J) const;
  double GetValue(std::int32_t I, std::int32_t J) const {
    std::int64_t p = CellIndex(I, J);
    return p < 0 ? 0.0 : cells_[p];
  }
  void SetValue(std::int32_t I, std::int32_t J, double value) {
    std::int64_t p = CellIndex(I, J);
    if (p >= 0)
      cells_[p] = value;
  }
  // Dimension; non-zero means cells are laid out.
  std::int32_t IsAllocated() const { return dimension_; }
  std::int32_t Dimension() const { return dimension_; }
  // Lays the matrix out for n compounds, every cell 0.0; meant for an empty
  // matrix. Throws std::runtime_error naming n and the bytes needed when the
  // block cannot be had.
  void SetSize(std::int32_t n);
  void Clear();

  std::int64_t CellCount() const { return cellCount_; }
  static std::int64_t CellCountFor(std::int32_t n) {
    return n < 1 ? 0 : static_cast<std::int64_t>(n) * (static_cast<std::int64_t>(n) + 1) / 2;
  }

 private:
  std::unique_ptr<double[]> cells_;
  std::int64_t cellCount_ = 0;
  std::int32_t dimension_ = 0;
};

}  // namespace korvane
