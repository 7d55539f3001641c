#pragma once

#include "collections/tString.h"

namespace korvane {

// A text key that compares with the letters a..z taken as A..Z. Its hash code
// is still that of the exact characters (inherited), so "Cl" and "CL" compare
// equal yet usually hash apart; the string hash relies on exactly that.
class tStringNoCase : public tString {
 public:
  static constexpr tClassInfo Class{"tStringNoCase", &tString::Class};
  const tClassInfo& ClassType() const override { return Class; }

  using tString::tString;

  // Accepts any tString; raises ECompareException naming tString otherwise.
  std::int32_t CompareTo(const tObject& Other) const override;
};

}  // namespace korvane
