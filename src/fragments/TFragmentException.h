#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A connection table the fragment reader cannot read. The message is the
// text the user sees; LineIndex() tells callers which of the record's lines
// failed (0 = the record's first line, -1 when no line is to blame), so they
// can point at the line in the SD file. Reason() says in plain words what was
// wrong ("counts line: '3x' is not a number of atoms"), for the command line,
// which shows it beside the fixed message; "" when the message says it all.
class TFragmentException : public std::runtime_error {
 public:
  TFragmentException(const std::string& message, int lineIndex, std::string reason = {})
      : std::runtime_error(message), lineIndex_(lineIndex), reason_(std::move(reason)) {}

  int LineIndex() const { return lineIndex_; }
  const std::string& Reason() const { return reason_; }

 private:
  int lineIndex_;
  std::string reason_;
};

}  // namespace korvane
