/*
 * Answers each query by scanning row n of the owned matrix under the current rule_, caching
 * nothing.
 */
#include "pairs/MatrixPairStore.h"

#include "pairs/MatrixDuplicates.h"

namespace korvane {

MatrixPairStore::MatrixPairStore(std::unique_ptr<TSymMatrix> matrix, const DuplicateRule& rule)
    : matrix_(std::move(matrix)) {
  // A null matrix is replaced here, since CompoundCount(), Matrix() and DuplicatesOf() dereference
  // matrix_ without a check.
  if (!matrix_)
    matrix_ = std::make_unique<TSymMatrix>();
  rule_ = rule;
}

std::vector<std::int32_t> MatrixPairStore::DuplicatesOf(std::int32_t n) const {
  std::vector<std::int32_t> result;
  const std::int32_t count = matrix_->Dimension();
  if (n < 1 || n > count)
    return result;
  for (std::int32_t j = 1; j <= count; ++j) {
    if (j != n && rule_.Matches(matrix_->GetValue(n, j)))
      result.push_back(j);
  }
  return result;
}

}  // namespace korvane
