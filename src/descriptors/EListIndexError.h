#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A line that lacks a token the reader needs. The message is the one users
// already know from earlier versions: "List index out of bounds (3)", with
// the 0-based index of the missing token.
class EListIndexError : public std::runtime_error {
 public:
  explicit EListIndexError(long long index)
      : std::runtime_error("List index out of bounds (" + std::to_string(index) + ")"),
        index_(index) {}

  long long Index() const { return index_; }

 private:
  long long index_;
};

}  // namespace korvane
