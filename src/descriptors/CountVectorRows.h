#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

// One record's fragment counts as `keys --vectors` writes them: an id, the
// vector's norm, and its cells (column hash, count) in ascending columns.
struct CountVectorRow {
  std::string id;
  double norm = 0.0;
  std::int64_t squares = 0;  // sum of the squared counts
  std::int64_t sum = 0;      // sum of the counts
  std::vector<std::pair<std::uint64_t, std::int32_t>> cells;
};

// Reads rows "id<TAB>norm<TAB>vector", the vector as "<16 hex digits>:<count>"
// cells joined by commas, columns ascending; blank lines are skipped. The
// norm is computed again from the counts rather than trusted. `path` "-"
// reads standard input. EInputError with the file ("<stdin>") and the
// line for anything else.
std::vector<CountVectorRow> ReadCountVectorRows(const std::string& path);

// The squared Euclidean distance, exact in integers. find sums the same
// squared differences as doubles in its column order; below 2^53 every
// partial sum is an exact integer whatever the order, so the square root of
// this sum is find's distance to the bit.
std::int64_t SquaredDistance(const CountVectorRow& a, const CountVectorRow& b);

}  // namespace korvane
