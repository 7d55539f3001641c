#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// An ordered list of fragment texts stored back to back in one buffer. The
// generators fill one per record; clearing keeps the buffers, so once warm a
// record costs no heap allocation however many fragments it has.
class FragmentList {
 public:
  void Clear() {
    chars_.clear();
    ends_.clear();
  }
  std::size_t Count() const { return ends_.size(); }
  // All texts' characters together.
  std::size_t CharCount() const { return chars_.size(); }
  bool Empty() const { return ends_.empty(); }

  std::string_view operator[](std::size_t i) const {
    std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(chars_).substr(begin, ends_[i] - begin);
  }

  void Add(std::string_view text) {
    chars_.append(text);
    ends_.push_back(chars_.size());
  }
  // Appends all texts of another list after this one's.
  void AddAll(const FragmentList& other) {
    std::size_t base = chars_.size();
    chars_.append(other.chars_);
    for (std::size_t e : other.ends_)
      ends_.push_back(base + e);
  }

  // Builds the next text in place: Append pieces, then Close() ends it.
  void Append(std::string_view piece) { chars_.append(piece); }
  void Append(char c) { chars_.push_back(c); }
  void Close() { ends_.push_back(chars_.size()); }

  void Swap(FragmentList& other) noexcept {
    chars_.swap(other.chars_);
    ends_.swap(other.ends_);
  }

  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i)
      out.emplace_back((*this)[i]);
    return out;
  }

 private:
  std::string chars_;
  std::vector<std::size_t> ends_;
};

}  // namespace korvane
