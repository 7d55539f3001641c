#pragma once

#include "collections/tComparable.h"

namespace korvane {

// A key with a numeric value; any two numerics order by that value.
class tNumeric : public tComparable {
 public:
  static constexpr tClassInfo Class{"tNumeric", &tComparable::Class};
  const tClassInfo& ClassType() const override { return Class; }

  // 1 / -1 / 0 as the receiver's value is above / below / equal to Other's;
  // raises ECompareException when Other is not a tNumeric.
  std::int32_t CompareTo(const tObject& Other) const override;
  virtual double AsReal() const = 0;
};

}  // namespace korvane
