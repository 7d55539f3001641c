#pragma once

#include <cmath>

namespace korvane {

// Euclidean distance between two rows of a descriptor table, descriptors
// 1..d in order (a[k - 1] is descriptor k). The running sum is an 8-byte real
// after every addition, so the analysis loop and the large-set duplicate
// finder, which both call this, agree to the bit.
inline double TableEuclidean(const double* a, const double* b, int d) {
  double sum = 0.0;
  for (int k = 0; k < d; ++k) {
    const double diff = a[k] - b[k];
    sum += diff * diff;
  }
  return std::sqrt(sum);
}

}  // namespace korvane
