/*
 * Copies and resizes the cell block. A new block is built in full before it replaces the old one,
 * so a failed allocation leaves the table as it was.
 */
#include "descriptors/DescriptorTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvane {

DescriptorTable::DescriptorTable(const DescriptorTable& other)
    : compounds_(other.compounds_), descriptors_(other.descriptors_) {
  if (other.cells_) {
    std::int64_t count = CellCountFor(compounds_, descriptors_);
    cells_ = std::make_unique<double[]>(static_cast<size_t>(count));
    std::copy(other.cells_.get(), other.cells_.get() + count, cells_.get());
  }
}

DescriptorTable& DescriptorTable::operator=(const DescriptorTable& other) {
  if (this != &other) {
    DescriptorTable copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void DescriptorTable::Resize(std::int32_t n, std::int32_t d) {
  // The test of cells_ matters for a default table: it is already 0 by 0 but has no block, and
  // Resize(0, 0) must still allocate its one cell.
  if (cells_ && n == compounds_ && d == descriptors_)
    return;
  *this = ResizedCopy(n, d);
}

DescriptorTable DescriptorTable::ResizedCopy(std::int32_t n, std::int32_t d) const {
  if (n < 0 || d < 0) {
    throw std::length_error("Negative table size " + std::to_string(n) + " x " + std::to_string(d));
  }
  const std::int64_t count = CellCountFor(n, d);
  // make_unique<double[]> value-initialises: every new cell is 0.0.
  auto cells = std::make_unique<double[]>(static_cast<size_t>(count));
  if (cells_) {
    const std::int32_t rows = std::min(n, compounds_);
    const std::int32_t columns = std::min(d, descriptors_);
    // Row 0 and column 0 are copied too, and each side steps by its own row width. From 2 x 3 to 3
    // x 2, rows 0..2 move three cells each, from offsets 0, 4, 8 to 0, 3, 6.
    for (std::int32_t i = 0; i <= rows; ++i) {
      const double* from = cells_.get() + static_cast<std::int64_t>(i) * (descriptors_ + 1);
      std::copy(from, from + columns + 1, cells.get() + static_cast<std::int64_t>(i) * (d + 1));
    }
  }
  DescriptorTable result;
  result.cells_ = std::move(cells);
  result.compounds_ = n;
  result.descriptors_ = d;
  return result;
}

}  // namespace korvane
