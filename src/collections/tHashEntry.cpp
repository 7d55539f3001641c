#include "collections/tHashEntry.h"

namespace korvane {

std::int32_t tHashEntry::CompareTo(const tObject& Other) const {
  CheckComparable(Other, ClassType());
  return CompareComparables(Key.get(), static_cast<const tHashEntry&>(Other).Key.get());
}

}  // namespace korvane
