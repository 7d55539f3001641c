#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvane {

// A problem with a file: it cannot be opened, read or written, or its content
// is not what was expected. Carries the file and, when known, the 1-based line
// (0 = unknown) so the command line can print "<file>:<line>: <message>" while
// the window shows the bare message.
class EInputError : public std::runtime_error {
 public:
  EInputError(std::string file, long long line, const std::string& message, std::string detail = {})
      : std::runtime_error(message),
        file_(std::move(file)),
        line_(line),
        detail_(std::move(detail)) {}

  const std::string& File() const { return file_; }
  long long Line() const { return line_; }
  // What was wrong in plain words, when the message is a fixed text that
  // does not say it ("" otherwise); the command line adds it.
  const std::string& Detail() const { return detail_; }

  // The record the problem is in, when it is one record's (0: none): a
  // command that can go on past a bad record says so.
  void SetRecord(std::int32_t compound, std::string title) {
    compound_ = compound;
    title_ = std::move(title);
  }
  std::int32_t Compound() const { return compound_; }
  const std::string& Title() const { return title_; }

  // "<file>:<line>: <message>", or "<file>: <message>" without a line.
  std::string Located() const {
    if (file_.empty())
      return what();
    if (line_ > 0)
      return file_ + ":" + std::to_string(line_) + ": " + what();
    return file_ + ": " + what();
  }
  // Located(), then the detail: "<file>:<line>: <message>: <detail>".
  std::string LocatedWithDetail() const {
    return detail_.empty() ? Located() : Located() + ": " + detail_;
  }

 private:
  std::string file_;
  long long line_;
  std::string detail_;
  std::int32_t compound_ = 0;
  std::string title_;
};

}  // namespace korvane
