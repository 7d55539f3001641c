#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A text that is not a number. The message is the one users already know:
// "'12x' is not a valid integer value" / "... floating point value".
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace korvane
