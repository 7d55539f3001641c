/*
 * Orders numeric keys, whatever their class, by their values as doubles.
 */
#include "collections/tNumeric.h"

namespace korvane {

std::int32_t tNumeric::CompareTo(const tObject& Other) const {
  CheckComparable(Other, tNumeric::Class);
  const double r = AsReal();
  const double o = static_cast<const tNumeric&>(Other).AsReal();
  if (r > o)
    return 1;
  if (r < o)
    return -1;
  // A NaN on either side would also end here.
  return 0;
}

}  // namespace korvane
