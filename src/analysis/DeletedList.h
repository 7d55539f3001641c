#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// "LIST OF DELETED CPDs": the heading "List of deleted compounds:" and one
// line "Compound <n>" for each compound 1..count whose presence flag is false.
// `present` is 1-based (element 0 unused); compounds beyond its end count as
// present, since nothing can have deleted them.
std::vector<std::string> DeletedListLines(const std::vector<bool>& present, std::int32_t count);

}  // namespace korvane
