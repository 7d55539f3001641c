/*
 * Comparison helpers for keys that may be null: CheckComparable guards a cast by throwing on an
 * unrelated class, and the others settle null pointers before they call CompareTo.
 */
#include "collections/tComparable.h"

#include <string>

#include "collections/ECompareException.h"

namespace korvane {

void CheckComparable(const tObject& Obj, const tClassInfo& Expected) {
  if (Obj.InheritsFrom(Expected))
    return;
  throw ECompareException(std::string(Expected.Name) + " cannot be compared with " +
                          Obj.ClassName());
}

std::int32_t CompareWith(const tComparable& Key, const tObject* Other) {
  if (Other == nullptr)
    return -1;
  return Key.CompareTo(*Other);
}

bool ComparablesEqual(const tComparable* A, const tComparable* B) {
  if (A == B)
    return true;  // both none, or one object
  if (A == nullptr || B == nullptr)
    return false;
  // Each class has one static tClassInfo, so its address identifies the class. Testing it first
  // keeps CompareTo from throwing on an unrelated key.
  if (&A->ClassType() != &B->ClassType())
    return false;
  return A->CompareTo(*B) == 0;
}

std::int32_t CompareComparables(const tComparable* A, const tComparable* B) {
  if (A == B)
    return 0;
  if (A == nullptr)
    return -1;
  return CompareWith(*A, B);
}

}  // namespace korvane
