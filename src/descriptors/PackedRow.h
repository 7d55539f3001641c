#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "descriptors/SparseCell.h"

namespace korvane {

// One row of PackedCellRows, read cell by cell in ascending column order. A
// view: cheap to copy, valid as long as the rows it came from are neither
// changed nor destroyed.
//
// A cell takes one of three forms, told apart by its first 16-bit unit u
// (little-endian), where gap is the distance to the previous column (the
// first from 0) and the count is 1..15 in the first two:
//   u & 15 != 0     2 bytes: u = (gap - 1) << 4 | count, gap - 1 < 4096;
//   u != 0          4 bytes: u = (gap - 1) >> 16 << 8 | count << 4, then
//                   the low 16 bits of gap - 1 (gap - 1 < 2^24);
//   u == 0         10 bytes: the column and the count as two int32.
// Fragment counts are small and a compound's columns lie close together, so
// nearly every cell takes two bytes instead of eight, and reading one is a
// load and two shifts, with a branch that almost always goes the same way.
class PackedRow {
 public:
  PackedRow() = default;
  PackedRow(const std::uint8_t* bytes, std::uint32_t cells) : bytes_(bytes), cells_(cells) {}

  class Iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = SparseCell;
    using difference_type = std::ptrdiff_t;
    using reference = SparseCell;

    Iterator() = default;
    Iterator(const std::uint8_t* at, std::uint32_t left) : at_(at), left_(left) {
      if (left_ > 0)
        Decode();
    }
    SparseCell operator*() const { return cell_; }
    const SparseCell* operator->() const { return &cell_; }
    Iterator& operator++() {
      if (--left_ > 0)
        Decode();
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    // Iterators of one row: the cells still to come tell the position.
    bool operator==(const Iterator& other) const { return left_ == other.left_; }
    bool operator==(std::default_sentinel_t) const { return left_ == 0; }

   private:
    static std::uint32_t Load16(const std::uint8_t* at) {
      std::uint16_t v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
    void Decode() {
      // Columns ascend within 1..INT32_MAX, so the sums stay in range.
      const std::uint32_t u = Load16(at_);
      auto column = static_cast<std::uint32_t>(cell_.Column);
      if ((u & 15u) != 0) [[likely]] {
        column += (u >> 4) + 1u;
        cell_.Count = static_cast<std::int32_t>(u & 15u);
        at_ += 2;
      } else if (u != 0) {
        column += ((u >> 8) << 16 | Load16(at_ + 2)) + 1u;
        cell_.Count = static_cast<std::int32_t>((u >> 4) & 15u);
        at_ += 4;
      } else {
        std::memcpy(&column, at_ + 2, sizeof column);
        std::memcpy(&cell_.Count, at_ + 6, sizeof cell_.Count);
        at_ += 10;
      }
      cell_.Column = static_cast<std::int32_t>(column);
    }

    const std::uint8_t* at_ = nullptr;
    std::uint32_t left_ = 0;
    SparseCell cell_{0, 0};
  };

  Iterator begin() const { return {bytes_, cells_}; }
  std::default_sentinel_t end() const { return {}; }
  std::size_t size() const { return cells_; }
  bool empty() const { return cells_ == 0; }

 private:
  const std::uint8_t* bytes_ = nullptr;
  std::uint32_t cells_ = 0;
};

}  // namespace korvane
