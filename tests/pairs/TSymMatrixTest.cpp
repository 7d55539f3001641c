/*
 * Checks how TSymMatrix packs a symmetric matrix into one block: positions count through the upper
 * triangle row by row, and (i, j) and (j, i) share a cell. Around that it checks the edges, such
 * as indices outside the matrix, sizes zero and one, resizing after Clear, and sizes too large for
 * 32 bits or for memory.
 */
#include "pairs/TSymMatrix.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(TSymMatrix, PositionsOfTheWorkedExample) {
  TSymMatrix m;
  m.SetSize(3);
  EXPECT_EQ(m.CellCount(), 6);
  const int expected[4][4] = {{}, {0, 0, 1, 2}, {0, 1, 3, 4}, {0, 2, 4, 5}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(m.CellIndex(i, j), expected[i][j]) << i << "," << j;
  m.SetValue(3, 1, 2.5);
  EXPECT_EQ(m.GetValue(1, 3), 2.5);
  EXPECT_EQ(m.GetValue(2, 2), 0.0);
}

TEST(TSymMatrix, OutOfRangeReadsZeroAndWritesNothing) {
  TSymMatrix m;
  m.SetSize(3);
  for (auto [i, j] : {std::pair{0, 1}, {1, 4}, {-1, 2}, {4, 4}}) {
    EXPECT_EQ(m.CellIndex(i, j), -1);
    m.SetValue(i, j, 9.0);
    EXPECT_EQ(m.GetValue(i, j), 0.0);
  }
  // By the row-wise layout (1, 4) would land on position 3, the cell of (2, 2), so a write that
  // slipped through would show here.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(m.GetValue(i, j), 0.0);
}

TEST(TSymMatrix, SizesZeroOneAndClear) {
  TSymMatrix m;
  m.SetSize(0);
  EXPECT_EQ(m.IsAllocated(), 0);
  EXPECT_EQ(m.GetValue(1, 1), 0.0);
  m.SetSize(1);
  EXPECT_EQ(m.IsAllocated(), 1);
  EXPECT_EQ(m.CellCount(), 1);
  m.Clear();
  EXPECT_EQ(m.IsAllocated(), 0);
  m.SetSize(4);
  EXPECT_EQ(m.CellCount(), 10);
  m.SetValue(4, 3, 1.0);
  EXPECT_EQ(m.GetValue(3, 4), 1.0);
  EXPECT_EQ(m.CellIndex(4, 4), 9);
}

TEST(TSymMatrix, LargeSizesUse64BitPositions) {
  TSymMatrix m;
  // 70000 * 70001 / 2 is beyond the 32-bit signed maximum of 2147483647.
  EXPECT_EQ(TSymMatrix::CellCountFor(70000), 2450035000LL);
  // Position arithmetic only; the block itself is not needed for this.
  m.SetSize(2);
  EXPECT_EQ(m.CellIndex(2, 2), 2);
}

TEST(TSymMatrix, ImpossibleSizeFailsWithANamedError) {
  TSymMatrix m;
  try {
    m.SetSize(2000000000);
    FAIL() << "a 16 EB block was granted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("2000000000 compounds"), std::string::npos) << e.what();
  }
  EXPECT_EQ(m.IsAllocated(), 0);
}

}  // namespace
}  // namespace korvane
