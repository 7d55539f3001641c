#pragma once

#include "collections/tHashTableIterator.h"

namespace korvane {

// The iterator a tStringHash hands out; its keys are tString (or
// tStringNoCase) objects.
class tStrHashIterator final : public tHashTableIterator {
 public:
  static constexpr tClassInfo Class{"tStrHashIterator", &tHashTableIterator::Class};
  const tClassInfo& ClassType() const override { return Class; }

  using tHashTableIterator::tHashTableIterator;
};

}  // namespace korvane
