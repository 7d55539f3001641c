#pragma once

#include <cstdint>

namespace korvane {

// Nearest integer, an exact half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4). Used for percentages, pixel positions and SMF pair counts, so
// every caller agrees with the files and drawings of earlier versions.
std::int64_t RoundHalfEven(double value);

// Round(i * 100 / n) as every long loop reports it; 0 when n <= 0.
int ProgressPercent(std::int64_t i, std::int64_t n);

}  // namespace korvane
