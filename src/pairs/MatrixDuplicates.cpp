/*
 * Scans row n of the matrix on each call, testing every stored distance except the diagonal.
 */
#include "pairs/MatrixDuplicates.h"

namespace korvane {

std::vector<std::int32_t> MatrixDuplicates(const TSymMatrix& matrix, std::int32_t n,
                                           const DuplicateRule& rule) {
  std::vector<std::int32_t> duplicates;
  const std::int32_t count = matrix.Dimension();
  if (n < 1 || n > count)
    return duplicates;
  // Compounds count from 1: with count 3 and n 2, j tests 1 and 3.
  for (std::int32_t j = 1; j <= count; ++j) {
    if (j != n && rule.Matches(matrix.GetValue(n, j)))
      duplicates.push_back(j);
  }
  return duplicates;
}

}  // namespace korvane
