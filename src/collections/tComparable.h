#pragma once

#include <cstdint>

#include "collections/tObject.h"

namespace korvane {

// A key of the keyed collections: orders itself against another object and
// gives a 32-bit hash code. CompareTo is negative / 0 / positive when the
// receiver orders before / equal to / after Other.
class tComparable : public tObject {
 public:
  static constexpr tClassInfo Class{"tComparable", &tObject::Class};
  const tClassInfo& ClassType() const override { return Class; }

  virtual std::int32_t CompareTo(const tObject& Other) const = 0;
  virtual std::int32_t HashCode() const = 0;
};

// Raises ECompareException ("<Expected> cannot be compared with <Obj's class>")
// unless Obj is an instance of Expected or of a descendant.
void CheckComparable(const tObject& Obj, const tClassInfo& Expected);

// -1 when Other is none, else Key.CompareTo(*Other).
std::int32_t CompareWith(const tComparable& Key, const tObject* Other);

// Equality as the hash table sees it: none equals none, an object equals
// itself, objects of different exact classes are never equal (a tString never
// equals a tStringNoCase), otherwise CompareTo decides.
bool ComparablesEqual(const tComparable* A, const tComparable* B);

// Order of hash-table entries: none first, then CompareTo.
std::int32_t CompareComparables(const tComparable* A, const tComparable* B);

}  // namespace korvane
