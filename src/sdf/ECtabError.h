#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A connection table that cannot be taken as a structure. The message says
// what was expected; LineIndex() is the failing line within the record (0 =
// the record's first line), so that a caller that knows where the record
// starts in its file can name the file's line.
class ECtabError : public std::runtime_error {
 public:
  ECtabError(const std::string& message, int lineIndex)
      : std::runtime_error(message), lineIndex_(lineIndex) {}

  int LineIndex() const { return lineIndex_; }

 private:
  int lineIndex_;
};

}  // namespace korvane
