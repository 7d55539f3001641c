#include "core/Rounding.h"

#include <cmath>
#include <limits>

namespace korvane {

std::int64_t RoundHalfEven(double value) {
  if (std::isnan(value))
    return 0;
  constexpr double kMax = 9.2233720368547748e18;
  if (value >= kMax)
    return std::numeric_limits<std::int64_t>::max();
  if (value <= -kMax)
    return std::numeric_limits<std::int64_t>::min();
  // nearbyint follows the current rounding mode, which is round-to-nearest-even
  // unless someone changed it; rint-free arithmetic keeps that out of the way.
  double floor = std::floor(value);
  double diff = value - floor;
  std::int64_t result = static_cast<std::int64_t>(floor);
  if (diff > 0.5) {
    ++result;
  } else if (diff == 0.5) {
    if (result % 2 != 0)
      ++result;
  }
  return result;
}

int ProgressPercent(std::int64_t i, std::int64_t n) {
  if (n <= 0)
    return 0;
  return static_cast<int>(RoundHalfEven(static_cast<double>(i) * 100.0 / static_cast<double>(n)));
}

}  // namespace korvane
