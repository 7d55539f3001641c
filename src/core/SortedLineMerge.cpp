/*
 * Merges sorted files through a heap of source indices, ordered by the line each source currently
 * holds. Next takes the smallest and leaves that source out of the heap until the following call,
 * which reads its next line and puts it back.
 */
#include "core/SortedLineMerge.h"

#include <algorithm>

#include "core/EInputError.h"

namespace korvane {

SortedLineMerge::SortedLineMerge(const std::vector<std::string>& paths, std::size_t keyLength)
    : keyLength_(keyLength) {
  sources_.reserve(paths.size());
  for (const std::string& path : paths)
    sources_.push_back(Source{std::make_unique<TextFileReader>(path), {}, {}});
}

bool SortedLineMerge::Before(std::size_t a, std::size_t b) const {
  const std::string_view ka = std::string_view(sources_[a].line).substr(0, keyLength_);
  const std::string_view kb = std::string_view(sources_[b].line).substr(0, keyLength_);
  // The index breaks ties, so no two sources ever compare equal and the order is fully determined.
  return ka != kb ? ka < kb : a < b;
}

bool SortedLineMerge::Advance(std::size_t source) {
  Source& s = sources_[source];
  if (!s.reader->ReadLine(s.line))
    return false;
  const std::string_view key = std::string_view(s.line).substr(0, keyLength_);
  if (s.reader->LineNumber() > 1 && key < s.previousKey)
    throw EInputError(s.reader->Path(), s.reader->LineNumber(),
                      "Line out of order: the lines of this file were to be sorted");
  // A copy is needed because the next read reuses the line's buffer. Equal keys are accepted; only
  // a smaller one is refused.
  s.previousKey.assign(key);
  return true;
}

bool SortedLineMerge::Next(std::string_view& line) {
  // The heap's top is the smallest; std's heaps keep the largest on top.
  const auto after = [this](std::size_t a, std::size_t b) { return Before(b, a); };
  if (!started_) {
    started_ = true;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (Advance(i))
        heap_.push_back(i);
    }
    std::make_heap(heap_.begin(), heap_.end(), after);
  } else if (Advance(given_)) {
    heap_.push_back(given_);
    std::push_heap(heap_.begin(), heap_.end(), after);
  }
  if (heap_.empty())
    return false;
  std::pop_heap(heap_.begin(), heap_.end(), after);
  given_ = heap_.back();
  heap_.pop_back();
  line = sources_[given_].line;
  return true;
}

}  // namespace korvane
