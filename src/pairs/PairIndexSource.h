#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "descriptors/PackedRow.h"
#include "descriptors/SparseCell.h"

namespace korvane {

// What the pair index learns about one row of a descriptor set, once, before
// it searches. The search only drops a pair when these facts prove that the
// distance the all-pairs loop would compute cannot satisfy the rule; every
// pair it keeps is decided by that very distance.
struct PairIndexRow {
  // Rows for which SameRow() holds have equal hashes.
  std::uint64_t hash = 0;
  // Euclidean length of the row, computed so it neither overflows nor
  // underflows for finite values (scaled by the largest magnitude).
  double norm = 0.0;
  // Integer row: its distance to any other integer row is the Euclidean
  // distance of two integer vectors, so it is 0.0 only for SameRow() rows and
  // at least 1 otherwise; `sum` and `nonZero` are the sum and number of its
  // non-zero entries.
  bool integerRow = false;
  std::int64_t sum = 0;
  std::int32_t nonZero = 0;
  // Vector row: its distance to another vector row is the Euclidean distance
  // of the two vectors, so a difference in one coordinate bounds it below.
  bool vectorRow = false;
  // Count row: an integer row of positive counts, given by CountCells() in
  // ascending column order, whose distance to another count row is the
  // Euclidean distance of the two count vectors.
  bool countRow = false;
};

// The rows of one descriptor set as the pair index sees them: compounds
// 1..Count(), the exact distance of the all-pairs loop, and per-row facts.
// Distance() must be safe to call from several threads at once.
class PairIndexSource {
 public:
  virtual ~PairIndexSource() = default;

  virtual std::int32_t Count() const = 0;

  // Exactly what the all-pairs loop stores for the pair i < j.
  virtual double Distance(std::int32_t i, std::int32_t j) const = 0;

  virtual PairIndexRow Describe(std::int32_t i) const = 0;

  // True when the two rows give the same distance, bit for bit, to every
  // row and distance 0.0 to each other (identical cells; equal values, -0.0
  // and 0.0 alike).
  virtual bool SameRow(std::int32_t i, std::int32_t j) const = 0;

  // Largest number of terms one distance or norm sums up (drives the
  // rounding allowance of the search).
  virtual std::int64_t TermCount() const = 0;

  // Up to `wanted` coordinates that spread the rows well, and the value of a
  // coordinate in a vector row (for the one-coordinate lower bound).
  virtual std::vector<std::int32_t> ProbeCoordinates(int wanted) const = 0;
  virtual double CoordinateValue(std::int32_t i, std::int32_t coordinate) const = 0;

  // The cells of a count row (see PairIndexRow::countRow), valid as long as
  // the source; empty for other rows.
  virtual PackedRow CountCells(std::int32_t) const { return {}; }
};

}  // namespace korvane
