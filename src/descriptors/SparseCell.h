#pragma once

#include <cstdint>

namespace korvane {

// One non-zero count of an SMF matrix: descriptor `Column` (1-based) occurs
// `Count` times in the compound whose row holds the cell. A compound's cells
// sit side by side in ascending column order, so two compounds compare in one
// merge pass.
struct SparseCell {
  std::int32_t Column;
  std::int32_t Count;
};

}  // namespace korvane
