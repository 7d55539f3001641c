#pragma once

#include "collections/tClassInfo.h"

namespace korvane {

// Root of the keyed-collection classes: anything a table can hold as a value.
// Each class publishes a static `Class` and reports it from `ClassType`.
class tObject {
 public:
  static constexpr tClassInfo Class{"tObject", nullptr};

  virtual ~tObject() = default;
  virtual const tClassInfo& ClassType() const { return Class; }

  const char* ClassName() const { return ClassType().Name; }
  bool InheritsFrom(const tClassInfo& Ancestor) const { return ClassType().InheritsFrom(Ancestor); }
};

}  // namespace korvane
