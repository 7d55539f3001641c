/*
 * Routes CompareTo through the case-folding order, so a plain tString argument is folded too.
 */
#include "collections/tStringNoCase.h"

namespace korvane {

std::int32_t tStringNoCase::CompareTo(const tObject& Other) const {
  CheckComparable(Other, tString::Class);
  return CompareNoCase(Text(), static_cast<const tString&>(Other).Text());
}

}  // namespace korvane
