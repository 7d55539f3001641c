#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A connection table the fragment reader cannot read. The message is the
// text the user sees; LineIndex() tells callers which of the record's lines
// failed (0 = the record's first line, -1 when no line is to blame), so they
// can point at the line in the SD file.
class TFragmentException : public std::runtime_error {
 public:
  TFragmentException(const std::string& message, int lineIndex)
      : std::runtime_error(message), lineIndex_(lineIndex) {}

  int LineIndex() const { return lineIndex_; }

 private:
  int lineIndex_;
};

}  // namespace korvane
