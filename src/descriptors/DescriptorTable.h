#pragma once

#include <cstdint>
#include <memory>

namespace korvane {

// The descriptor values of a text descriptor file: compounds 1..n by
// descriptors 1..d, 8-byte reals in one contiguous block, row by row. Row 0
// and column 0 exist and are not used, so numbers index it directly.
class DescriptorTable {
 public:
  DescriptorTable() = default;
  DescriptorTable(const DescriptorTable& other);
  DescriptorTable& operator=(const DescriptorTable& other);
  DescriptorTable(DescriptorTable&&) noexcept = default;
  DescriptorTable& operator=(DescriptorTable&&) noexcept = default;

  // Lays the table out for n compounds and d descriptors. Cells that existed
  // before keep their values, new cells are 0.0. Throws std::length_error for
  // negative sizes and std::bad_alloc when the block cannot be had.
  void Resize(std::int32_t n, std::int32_t d);
  // A new table of n by d holding this one's cells where both have them, so
  // a load can fill it and replace this one only when it succeeds.
  DescriptorTable ResizedCopy(std::int32_t n, std::int32_t d) const;

  std::int32_t Compounds() const { return compounds_; }
  std::int32_t Descriptors() const { return descriptors_; }

  // Descriptors 1..d of compound i: Row(i)[k - 1] is descriptor k.
  const double* Row(std::int32_t i) const { return cells_.get() + Offset(i, 1); }
  double* Row(std::int32_t i) { return cells_.get() + Offset(i, 1); }

  double At(std::int32_t i, std::int32_t k) const { return cells_[Offset(i, k)]; }
  void Set(std::int32_t i, std::int32_t k, double value) { cells_[Offset(i, k)] = value; }

  // Number of cells (n + 1) * (d + 1) a table of that size takes.
  static std::int64_t CellCountFor(std::int32_t n, std::int32_t d) {
    return (static_cast<std::int64_t>(n) + 1) * (static_cast<std::int64_t>(d) + 1);
  }

 private:
  std::int64_t Offset(std::int32_t i, std::int32_t k) const {
    return static_cast<std::int64_t>(i) * (descriptors_ + 1) + k;
  }

  std::unique_ptr<double[]> cells_;
  std::int32_t compounds_ = 0;
  std::int32_t descriptors_ = 0;
};

}  // namespace korvane
