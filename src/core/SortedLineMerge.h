#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextFileReader.h"

namespace korvane {

// The lines of text files that are each sorted, as one sorted stream. Lines
// compare by their first `keyLength` bytes (the whole line when shorter); on
// a tie the file given first goes first, so the stream does not depend on
// which lines the files happen to hold. A file whose lines are out of order
// is refused (EInputError with the file and line): the merge would be
// silently wrong.
class SortedLineMerge {
 public:
  SortedLineMerge(const std::vector<std::string>& paths, std::size_t keyLength);

  // The next line, without its ending, valid until the next call; false
  // when every file is done.
  bool Next(std::string_view& line);
  // The file and the line number of the line Next gave last, for messages.
  const std::string& Path() const { return sources_[given_].reader->Path(); }
  long long LineNumber() const { return sources_[given_].reader->LineNumber(); }

 private:
  struct Source {
    std::unique_ptr<TextFileReader> reader;
    std::string line;
    std::string previousKey;
  };
  bool Advance(std::size_t source);
  bool Before(std::size_t a, std::size_t b) const;

  std::vector<Source> sources_;
  std::vector<std::size_t> heap_;
  std::size_t keyLength_;
  std::size_t given_ = 0;
  bool started_ = false;
};

}  // namespace korvane
