/*
 * Packs sparse rows into PackedCellRows, reads them back as column and count pairs and compares
 * them with the plain vectors they came from. P and Read bring both sides to one pair type, so a
 * mismatch lies in the data and not in the storage. Rows are numbered from 0 here, and a row's
 * columns must start at 1 or later and strictly ascend.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "descriptors/PackedCellRows.h"

namespace korvane {
namespace {

using Row = std::vector<SparseCell>;

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

Pairs P(const Row& row) {
  Pairs out;
  for (const SparseCell& c : row)
    out.emplace_back(c.Column, c.Count);
  return out;
}

Pairs Read(const PackedRow& row) {
  Pairs out;
  for (const SparseCell& c : row)
    out.emplace_back(c.Column, c.Count);
  return out;
}

// Every form a cell can take and the edges between them: gaps of 4096 and
// 2^24 and counts outside 1..15 change the form.
const std::vector<Row>& EdgeRows() {
  // Measured from column 0, the third row has gaps of 4096, 4096, 1 and 4097, and the fourth 4097,
  // 2^24 and 2^24 + 1, so both limits are met exactly and passed by one.
  static const std::vector<Row> rows = {
      {},
      {{1, 1}},
      {{4096, 15}, {8192, 16}, {8193, 0}, {12290, -1}},
      {{4097, 1}, {(1 << 24) + 4097, 3}, {(1 << 25) + 4098, 15}},
      {{1, INT32_MIN}, {2, INT32_MAX}, {INT32_MAX - 1, 1}, {INT32_MAX, 2}},
      {{INT32_MAX, -7}},
      {{16777216, 5}, {16777217, 5}},
  };
  return rows;
}

TEST(PackedCellRows, ReadsBackEveryFormOfCell) {
  PackedCellRows rows;
  for (const Row& row : EdgeRows())
    rows.Append(row);
  ASSERT_EQ(rows.Count(), static_cast<std::int64_t>(EdgeRows().size()));
  std::int64_t cells = 0;
  for (std::size_t r = 0; r < EdgeRows().size(); ++r) {
    EXPECT_EQ(Read(rows.Row(static_cast<std::int64_t>(r))), P(EdgeRows()[r])) << "row " << r;
    EXPECT_EQ(rows.Row(static_cast<std::int64_t>(r)).size(), EdgeRows()[r].size());
    cells += static_cast<std::int64_t>(EdgeRows()[r].size());
  }
  EXPECT_EQ(rows.CellCount(), cells);
  // A row number below 0 or equal to Count() reads as an empty row instead of throwing.
  EXPECT_TRUE(rows.Row(-1).empty());
  EXPECT_TRUE(rows.Row(rows.Count()).empty());
}

TEST(PackedCellRows, ReadsBackRandomRowsStoredInAnyOrder) {
  std::mt19937 rng(5);
  const int n = 3000;
  std::vector<Row> expected(n);
  for (Row& row : expected) {
    std::int64_t column = 0;
    const int length = static_cast<int>(rng() % 200);
    for (int k = 0; k < length; ++k) {
      const std::uint32_t pick = rng() % 100;
      // About 80 in 100 gaps are 1..4096, 17 reach up to 100000 and 3 up to 2^26. The column is 64
      // bits wide, so the sum can pass INT32_MAX and be caught below without overflowing.
      column += pick < 80   ? 1 + rng() % 4096
                : pick < 97 ? 1 + rng() % 100000
                            : 1 + rng() % (1 << 26);
      if (column > INT32_MAX)
        break;
      const std::int32_t count = pick % 10 == 0 ? static_cast<std::int32_t>(rng()) : 1 + rng() % 4;
      row.push_back({static_cast<std::int32_t>(column), count});
    }
  }
  PackedCellRows rows(n);
  // Backwards, and row 7 twice: the later one counts.
  for (int r = n - 1; r >= 0; --r)
    rows.Store(r, r == 7 ? Row{{3, 3}} : expected[static_cast<std::size_t>(r)]);
  rows.Store(7, expected[7]);
  // Row 7 counts with its final cells: if the replaced {3, 3} cell stayed in the total,
  // CellCount() would be one too high.
  std::int64_t cells = 0;
  for (int r = 0; r < n; ++r) {
    ASSERT_EQ(Read(rows.Row(r)), P(expected[static_cast<std::size_t>(r)])) << "row " << r;
    cells += static_cast<std::int64_t>(expected[static_cast<std::size_t>(r)].size());
  }
  EXPECT_EQ(rows.CellCount(), cells);
  // Most cells of such rows take two bytes.
  EXPECT_LT(rows.ByteCount(), static_cast<std::size_t>(cells) * 8 / 2 + (2u << 20));

  // The copy must keep its rows after the source is overwritten, so it cannot depend on the source
  // object's life.
  const PackedCellRows copy = rows;
  rows = PackedCellRows();
  for (int r = 0; r < n; ++r)
    ASSERT_EQ(Read(copy.Row(r)), P(expected[static_cast<std::size_t>(r)])) << "copy, row " << r;
}

TEST(PackedCellRows, RefusesRowsOutOfColumnOrderAndKeepsTheOldRow) {
  PackedCellRows rows(1);
  rows.Store(0, {{{2, 1}, {5, 2}}});
  for (const Row& bad : {Row{{0, 1}}, Row{{-3, 1}}, Row{{4, 1}, {4, 1}}, Row{{9, 1}, {2, 1}}}) {
    EXPECT_THROW(rows.Store(0, bad), std::invalid_argument);
    EXPECT_THROW(rows.Append(bad), std::invalid_argument);
  }
  EXPECT_THROW(rows.Store(1, Row{{1, 1}}), std::invalid_argument) << "no row 1";
  // The failed appends must leave no row behind, not even an empty one.
  EXPECT_EQ(rows.Count(), 1);
  EXPECT_EQ(Read(rows.Row(0)), P(Row{{2, 1}, {5, 2}}));
}

// Rows of 100 two-byte cells: a few thousand to a block.
Row Numbered(int r) {
  Row row;
  // For r = 0 the columns run 3, 6 and on to 300. Gaps stay at 9 or less and counts within 1..15,
  // which keeps the cells in the two-byte form.
  for (int k = 1; k <= 100; ++k)
    row.push_back({k * 3 + r % 7, 1 + (r + k) % 15});
  return row;
}

TEST(PackedCellRows, ReleasesOnlyBlocksWhollyInsideTheRange) {
  const int n = 30000;
  PackedCellRows first, second;
  for (int r = 0; r < n; ++r)
    (r < n / 2 ? first : second).Append(Numbered(r));
  first.Concatenate(std::move(second));
  ASSERT_EQ(first.Count(), n);
  for (int r = 0; r < n; r += 997)
    ASSERT_EQ(Read(first.Row(r)), P(Numbered(r))) << r;

  const std::size_t before = first.ByteCount();
  // The end of the range is exclusive, so row 20000 must survive.
  first.ReleaseRows(0, 20000);
  EXPECT_LT(first.ByteCount(), before);
  EXPECT_TRUE(first.Row(0).empty());
  int kept = 0;
  for (int r = 0; r < n; ++r) {
    const PackedRow row = first.Row(r);
    if (r >= 20000) {
      ASSERT_EQ(Read(row), P(Numbered(r))) << "row " << r << " was outside the range";
    } else if (!row.empty()) {
      // A block that reaches past the range stays whole.
      ASSERT_EQ(Read(row), P(Numbered(r))) << r;
      ++kept;
    }
  }
  EXPECT_LT(kept, 10000);
}

}  // namespace
}  // namespace korvane
