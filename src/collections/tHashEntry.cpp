/*
 * Orders entries by key, after a class check that makes the downcast valid.
 */
#include "collections/tHashEntry.h"

namespace korvane {

std::int32_t tHashEntry::CompareTo(const tObject& Other) const {
  CheckComparable(Other, ClassType());
  return CompareComparables(Key, static_cast<const tHashEntry&>(Other).Key);
}

}  // namespace korvane
