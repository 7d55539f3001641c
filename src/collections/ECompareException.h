#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// Two keys of unrelated classes were compared, e.g.
// "tString cannot be compared with tInteger".
class ECompareException : public std::runtime_error {
 public:
  explicit ECompareException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace korvane
