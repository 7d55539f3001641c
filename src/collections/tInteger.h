#pragma once

#include <cstdint>

#include "collections/tNumeric.h"

namespace korvane {

// A 32-bit integer as key or as value (the SMF writer stores column numbers
// in them and reads Value directly).
class tInteger : public tNumeric {
 public:
  static constexpr tClassInfo Class{"tInteger", &tNumeric::Class};
  const tClassInfo& ClassType() const override { return Class; }

  explicit tInteger(std::int32_t value) : Value(value) {}

  // Value + 1 for Value >= 0 (wrapping at the top), Value itself below 0.
  std::int32_t HashCode() const override;
  double AsReal() const override { return static_cast<double>(Value); }

  std::int32_t Value;
};

}  // namespace korvane
