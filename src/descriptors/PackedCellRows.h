#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "descriptors/PackedRow.h"
#include "descriptors/SparseCell.h"

namespace korvane {

// Rows of sparse counts (columns strictly ascending from 1, any int32 count)
// packed as PackedRow describes, in blocks of about a megabyte that never
// move: a fragment count matrix of a million compounds takes a few hundred
// bytes per compound instead of a kilobyte and more, and grows without ever
// holding two copies of itself.
//
// Rows are numbered 0..Count()-1. Store() may fill them in any order; a row
// stored again keeps its old bytes until the rows are destroyed.
class PackedCellRows {
 public:
  PackedCellRows() = default;
  // `rows` empty rows.
  explicit PackedCellRows(std::int64_t rows);
  PackedCellRows(const PackedCellRows& other);
  PackedCellRows& operator=(const PackedCellRows& other);
  PackedCellRows(PackedCellRows&&) noexcept = default;
  PackedCellRows& operator=(PackedCellRows&&) noexcept = default;

  std::int64_t Count() const { return static_cast<std::int64_t>(start_.size()); }
  // Total number of cells over all rows, and the bytes the blocks hold.
  std::int64_t CellCount() const { return cellTotal_; }
  std::size_t ByteCount() const;

  // Makes `cells` row `row` (0 <= row < Count()). std::invalid_argument,
  // with nothing changed, when the columns do not ascend strictly from 1 or
  // the row has 2^32 cells or more.
  void Store(std::int64_t row, std::span<const SparseCell> cells);
  // Adds `cells` as row Count().
  void Append(std::span<const SparseCell> cells);

  // Row `row`; an empty row outside 0..Count()-1.
  PackedRow Row(std::int64_t row) const {
    if (row < 0 || row >= Count())
      return {};
    const auto r = static_cast<std::size_t>(row);
    return {start_[r], cells_[r]};
  }

  // Frees the blocks that hold nothing but rows from..to-1 of rows appended
  // in order (as Append adds them); those rows read as empty afterwards
  // (CellCount still counts them). A block that reaches past either end
  // stays, so a caller working through its rows passes the whole range done
  // so far each time. Two threads may release disjoint ranges at once while
  // nothing is added.
  void ReleaseRows(std::int64_t from, std::int64_t to);

  // Moves the rows of `other` behind these, without copying their bytes.
  void Concatenate(PackedCellRows&& other);

 private:
  // Blocks are mapped from the system directly: a freed block goes back at
  // once, whichever thread frees it, and its room serves the rows made next
  // (through the allocator, blocks freed by one thread would wait in that
  // thread's heap while another thread's rows take new memory).
  struct Unmap {
    std::size_t size;
    void operator()(std::uint8_t* bytes) const;
  };
  struct Block {
    std::unique_ptr<std::uint8_t[], Unmap> bytes;
    std::size_t size = 0;
    std::size_t used = 0;
    // The rows stored in it: lowest and one past the highest.
    std::int64_t firstRow = 0;
    std::int64_t endRow = 0;
  };
  std::uint8_t* Room(std::size_t bytes, std::int64_t row);

  std::vector<const std::uint8_t*> start_;
  std::vector<std::uint32_t> cells_;
  std::vector<Block> blocks_;
  std::int64_t cellTotal_ = 0;
};

}  // namespace korvane
