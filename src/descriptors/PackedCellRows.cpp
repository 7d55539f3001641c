/*
 * Packs rows of sparse cells into mapped blocks and keeps for each row a pointer to its first byte
 * and its cell count. Append goes through Store, which asks Room for worst-case space at the end
 * of the last block, encodes there and counts the bytes once the row is accepted. Block memory is
 * never reallocated, so row pointers survive both new blocks and a move of the blocks by
 * Concatenate. ReleaseRows gives back whole blocks and empties the rows in them.
 */
#include "descriptors/PackedCellRows.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace korvane {

namespace {

// Big enough that the unused end of a block is a trifle, small enough that
// a handful of compounds does not take much.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// The longest form of a cell (see PackedRow).
constexpr std::size_t kMaxCellBytes = 10;

void Put16(std::uint8_t*& at, std::uint32_t v) {
  const auto unit = static_cast<std::uint16_t>(v);
  std::memcpy(at, &unit, sizeof unit);
  at += sizeof unit;
}

}  // namespace

// munmap needs the length of the mapping, so the deleter carries it.
void PackedCellRows::Unmap::operator()(std::uint8_t* bytes) const {
  munmap(bytes, size);
}

PackedCellRows::PackedCellRows(std::int64_t rows) {
  if (rows < 0)
    throw std::invalid_argument("PackedCellRows: negative row count");
  start_.assign(static_cast<std::size_t>(rows), nullptr);
  cells_.assign(static_cast<std::size_t>(rows), 0);
}

// Decodes and stores each row again, so the pointers refer to this object's own blocks and bytes
// left by replaced rows are not carried over. The cell total is counted afresh and leaves out
// released rows.
PackedCellRows::PackedCellRows(const PackedCellRows& other)
    : start_(other.start_.size(), nullptr), cells_(other.cells_.size(), 0) {
  std::vector<SparseCell> row;
  for (std::int64_t r = 0; r < other.Count(); ++r) {
    const PackedRow cells = other.Row(r);
    if (cells.empty())
      continue;
    row.clear();
    for (const SparseCell& c : cells)
      row.push_back(c);
    Store(r, row);
  }
}

PackedCellRows& PackedCellRows::operator=(const PackedCellRows& other) {
  if (this != &other)
    *this = PackedCellRows(other);
  return *this;
}

std::size_t PackedCellRows::ByteCount() const {
  std::size_t bytes = 0;
  for (const Block& b : blocks_)
    bytes += b.bytes ? b.size : 0;
  return bytes;
}

std::uint8_t* PackedCellRows::Room(std::size_t bytes, std::int64_t row) {
  if (blocks_.empty() || !blocks_.back().bytes ||
      blocks_.back().size - blocks_.back().used < bytes) {
    Block b;
    // A row that may need more than a standard block gets one of its own size: 200,000 cells ask
    // for 2,000,000 bytes.
    b.size = std::max(kBlockBytes, bytes);
    void* mapped =
        mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
      throw std::bad_alloc();
    b.bytes =
        std::unique_ptr<std::uint8_t[], Unmap>(static_cast<std::uint8_t*>(mapped), Unmap{b.size});
    b.firstRow = row;
    b.endRow = row + 1;
    blocks_.push_back(std::move(b));
  }
  return blocks_.back().bytes.get() + blocks_.back().used;
}

void PackedCellRows::Store(std::int64_t row, std::span<const SparseCell> cells) {
  if (row < 0 || row >= Count())
    throw std::invalid_argument("PackedCellRows: row " + std::to_string(row) + " outside 0.." +
                                std::to_string(Count() - 1));
  if (cells.size() >= std::size_t{std::numeric_limits<std::uint32_t>::max()})
    throw std::invalid_argument("PackedCellRows: a row of " + std::to_string(cells.size()) +
                                " cells");
  const auto r = static_cast<std::size_t>(row);
  // An empty row takes no bytes; a null start with 0 cells is its whole representation.
  if (cells.empty()) {
    cellTotal_ -= cells_[r];
    start_[r] = nullptr;
    cells_[r] = 0;
    return;
  }
  // Written past the block's used bytes and only counted once the whole row
  // has passed the check, so a refused row leaves everything as it was.
  std::uint8_t* const begin = Room(cells.size() * kMaxCellBytes, row);
  std::uint8_t* at = begin;
  std::int32_t previous = 0;
  for (const SparseCell& c : cells) {
    // Starting from 0, this refuses a first column below 1 as well as repeated or descending
    // columns.
    if (c.Column <= previous) {
      throw std::invalid_argument("PackedCellRows: column " + std::to_string(c.Column) +
                                  " after column " + std::to_string(previous));
    }
    // Neighbouring columns have gap 0. Columns 3 and 10 give gaps 2 and 6; with count 1 the second
    // is stored as 6 << 4 | 1 = 97.
    const std::uint32_t gap =
        static_cast<std::uint32_t>(c.Column) - static_cast<std::uint32_t>(previous) - 1;
    previous = c.Column;
    const bool small = c.Count >= 1 && c.Count <= 15;
    const auto count = static_cast<std::uint32_t>(c.Count);
    if (small && gap < (1u << 12)) {
      Put16(at, gap << 4 | count);
    } else if (small && gap < (1u << 24)) {
      // The low four bits stay 0 to mark this form, and the count, at least 1, keeps the unit from
      // being 0. Gap 70000 with count 3 gives the units 304 and 4464.
      Put16(at, (gap >> 16) << 8 | count << 4);
      Put16(at, gap & 0xffffu);
    } else {
      // Counts outside 1..15, zero and negative ones included, and gaps from 2^24 up are written
      // in full after a zero unit.
      Put16(at, 0);
      std::memcpy(at, &c.Column, sizeof c.Column);
      std::memcpy(at + 4, &c.Count, sizeof c.Count);
      at += 8;
    }
  }
  Block& b = blocks_.back();
  b.used += static_cast<std::size_t>(at - begin);
  // Rows may arrive in any order, so the range widens both ways; ReleaseRows relies on it to find
  // the rows of a block.
  b.firstRow = std::min(b.firstRow, row);
  b.endRow = std::max(b.endRow, row + 1);
  cellTotal_ += static_cast<std::int64_t>(cells.size()) - cells_[r];
  start_[r] = begin;
  cells_[r] = static_cast<std::uint32_t>(cells.size());
}

void PackedCellRows::Append(std::span<const SparseCell> cells) {
  // Store accepts existing rows only, so an empty one is added first and taken off again if Store
  // throws.
  start_.push_back(nullptr);
  cells_.push_back(0);
  try {
    Store(Count() - 1, cells);
  } catch (...) {
    start_.pop_back();
    cells_.pop_back();
    throw;
  }
}

void PackedCellRows::ReleaseRows(std::int64_t from, std::int64_t to) {
  // Rows appended in order fill the blocks in order, so the blocks' first
  // rows ascend.
  auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                 [&](const Block& b) { return b.firstRow < from; });
  // With blocks of rows 0..99, 100..219 and 220..300, releasing 0 to 250 frees the first two; the
  // third ends at 301 and stays.
  for (; it != blocks_.end() && it->endRow <= to; ++it) {
    if (!it->bytes)
      continue;
    for (std::int64_t r = it->firstRow; r < it->endRow; ++r) {
      const auto k = static_cast<std::size_t>(r);
      start_[k] = nullptr;
      cells_[k] = 0;
    }
    // The entry stays in the list with its row range, so later searches still work and the list
    // itself does not change during a release.
    it->bytes.reset();
  }
}

void PackedCellRows::Concatenate(PackedCellRows&& other) {
  const std::int64_t offset = Count();
  start_.insert(start_.end(), other.start_.begin(), other.start_.end());
  cells_.insert(cells_.end(), other.cells_.begin(), other.cells_.end());
  for (Block& b : other.blocks_) {
    // Block ranges follow the new row numbers: behind 100 rows, a block of rows 0..49 becomes
    // 100..149.
    b.firstRow += offset;
    b.endRow += offset;
    blocks_.push_back(std::move(b));
  }
  cellTotal_ += other.cellTotal_;
  // The start pointers left in `other` refer to blocks owned here now, so it is reset to no rows.
  other = PackedCellRows();
}

}  // namespace korvane
