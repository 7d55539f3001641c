/*
 * Builds the report as text lines; flags 1 true and 2 false with count 3 give the heading and
 * "Compound 2".
 */
#include "analysis/DeletedList.h"

namespace korvane {

std::vector<std::string> DeletedListLines(const std::vector<bool>& present, std::int32_t count) {
  std::vector<std::string> lines{"List of deleted compounds:"};
  for (std::int32_t n = 1; n <= count; ++n) {
    if (static_cast<std::size_t>(n) < present.size() && !present[n]) {
      lines.push_back("Compound " + std::to_string(n));
    }
  }
  return lines;
}

}  // namespace korvane
