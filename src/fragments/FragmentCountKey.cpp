#include "fragments/FragmentCountKey.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_map>

// Header-only: the hash is inlined, no library to ship beside the program.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace korvane {

namespace {

void AppendLength(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void FragmentCountKey::Hash128(std::string_view bytes, std::uint64_t& low, std::uint64_t& high) {
  // XXH3's 128-bit output is fixed since xxHash 0.8.0, so workers with
  // different builds still make the same keys.
  const XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
  low = h.low64;
  high = h.high64;
}

std::string FragmentCountKey::Folded(std::string_view text) {
  // The vocabulary's rule (tString::CompareNoCase): only the 26 ASCII
  // letters fold.
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - ('a' - 'A'));
  }
  return folded;
}

void FragmentCountKey::Make(std::initializer_list<const FragmentList*> lists, bool foldCase) {
  std::unordered_map<std::string, std::int32_t> counts;
  for (const FragmentList* list : lists) {
    for (std::size_t i = 0; i < list->Count(); ++i)
      ++counts[foldCase ? Folded((*list)[i]) : std::string((*list)[i])];
  }
  counts_.assign(counts.begin(), counts.end());
  std::sort(counts_.begin(), counts_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string canonical;
  cells_.clear();
  std::int64_t squares = 0;
  for (const auto& [text, count] : counts_) {
    AppendCanonical(canonical, text, count);
    std::uint64_t column = 0, unused = 0;
    Hash128(text, column, unused);
    cells_.push_back({column, count});
    squares += static_cast<std::int64_t>(count) * count;
  }
  std::sort(cells_.begin(), cells_.end(),
            [](const Cell& a, const Cell& b) { return a.column < b.column; });
  Hash128(canonical, low_, high_);
  norm_ = std::sqrt(static_cast<double>(squares));
}

std::string FragmentCountKey::KeyText() const {
  return KeyTextOf(low_, high_);
}

void FragmentCountKey::AppendCanonical(std::string& out, std::string_view text,
                                       std::int32_t count) {
  AppendLength(out, static_cast<std::uint32_t>(text.size()));
  out += text;
  AppendLength(out, static_cast<std::uint32_t>(count));
}

std::string FragmentCountKey::KeyTextOf(std::uint64_t low, std::uint64_t high) {
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

std::string FragmentCountKey::VectorText() const {
  // Written digit by digit: a drug-like record has a hundred cells or more,
  // and a formatted print of each was a third of the keys' time.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(cells_.size() * 29, '\0');
  char* at = text.data();
  for (const Cell& c : cells_) {
    if (at != text.data())
      *at++ = ',';
    for (int shift = 60; shift >= 0; shift -= 4)
      *at++ = kHex[(c.column >> shift) & 0xf];
    *at++ = ':';
    const auto [end, error] = std::to_chars(at, at + 12, c.count);
    at = end;
  }
  text.resize(static_cast<std::size_t>(at - text.data()));
  return text;
}

}  // namespace korvane
