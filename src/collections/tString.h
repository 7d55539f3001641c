#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "collections/tComparable.h"

namespace korvane {

// A text key compared character by character on byte values (case counts).
// HashValue is always the hash of the current Text: both change only through
// SetText, which is why they are read through accessors.
class tString : public tComparable {
 public:
  static constexpr tClassInfo Class{"tString", &tComparable::Class};
  const tClassInfo& ClassType() const override { return Class; }

  explicit tString(std::string text) { SetText(std::move(text)); }

  void SetText(std::string text) {
    HashValue_ = StringHash(text);
    Text_ = std::move(text);
  }
  const std::string& Text() const { return Text_; }
  std::int32_t HashValue() const { return HashValue_; }

  // Raises ECompareException when Other is not a tString (or descendant).
  std::int32_t CompareTo(const tObject& Other) const override;
  std::int32_t HashCode() const override { return HashValue_; }

  // h := h * 31 + byte, first to last, in wrapping 32-bit arithmetic. Always
  // on the exact characters, also for keys that ignore case.
  static std::int32_t StringHash(std::string_view text) {
    std::uint32_t h = 0;
    for (unsigned char c : text)
      h = h * 31u + c;
    return static_cast<std::int32_t>(h);
  }
  // Byte-wise order; a prefix orders first.
  static std::int32_t CompareExact(std::string_view a, std::string_view b);
  // The same with only a..z folded onto A..Z.
  static std::int32_t CompareNoCase(std::string_view a, std::string_view b);
  static bool EqualNoCase(std::string_view a, std::string_view b);

 private:
  std::string Text_;
  std::int32_t HashValue_ = 0;
};

}  // namespace korvane
