/*
 * Hashes an integer key so that 0 never comes out.
 */
#include "collections/tInteger.h"

namespace korvane {

std::int32_t tInteger::HashCode() const {
  if (Value < 0)
    return Value;
  // Added as unsigned because signed overflow at 2147483647 would be undefined.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Value) + 1u);
}

}  // namespace korvane
