/*
 * Finds a record's source line by binary search, which needs records added in ascending order of
 * SD line.
 */
#include "sdf/TableRows.h"

#include <algorithm>

namespace korvane {

std::int64_t TableRows::SourceLineOf(std::int64_t sdLine) const {
  const auto after = std::upper_bound(SdLines_.begin(), SdLines_.end(), sdLine);
  if (after == SdLines_.begin())
    return 0;
  return Lines_[static_cast<std::size_t>(after - SdLines_.begin() - 1)];
}

}  // namespace korvane
