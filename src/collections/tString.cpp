/*
 * Compares text keys byte by byte, either exactly or with ASCII case folded. The two ordering
 * functions settle on the first differing byte and fall back to length, while the equality test
 * looks at length first.
 */
#include "collections/tString.h"

#include <algorithm>

namespace korvane {

namespace {

// Only the 26 ASCII letters fold; every other byte keeps its code.
inline unsigned char FoldAscii(unsigned char c) {
  // 'a' is 97 and becomes 97 - 32 = 65, 'A'.
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

inline std::int32_t LengthOrder(std::size_t a, std::size_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

std::int32_t tString::CompareExact(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Taken as unsigned so that bytes from 0x80 up order above ASCII even where char is signed.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return LengthOrder(a.size(), b.size());
}

std::int32_t tString::CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Folding goes upwards, so '_' (95) orders after 'z', which counts as 90.
    const unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
    const unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y)
      return x < y ? -1 : 1;
  }
  return LengthOrder(a.size(), b.size());
}

bool tString::EqualNoCase(std::string_view a, std::string_view b) {
  // Folding never changes a length, so unequal sizes settle it without reading a byte.
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::int32_t tString::CompareTo(const tObject& Other) const {
  CheckComparable(Other, tString::Class);
  return CompareExact(Text_, static_cast<const tString&>(Other).Text_);
}

}  // namespace korvane
