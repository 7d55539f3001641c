#pragma once

#include <memory>

#include "pairs/PairIndexSource.h"
#include "descriptors/TSMFv2_object.h"

namespace korvane {

// The rows of an SMF matrix for the pair index, compared as the analysis
// does: Distance(i, j, 1, 0, 0.05) of the unscaled matrix, the Euclidean
// distance of the count vectors.
//
// A row as the writer makes it (columns strictly ascending, no zero count) is
// an integer row, and a count row when no count is negative. A row of a user-given file that is not
// (a zero count, columns out of order or repeated) still gets the loop's distance, which then is
// not the vector distance, so it is only compared by its length, which bounds every merge; it is
// never taken for equal to another row unless its cells are the very same.
class SmfPairIndexSource : public PairIndexSource {
 public:
  // Compounds 1..n of the matrix (n at most its compound count), which must be
  // unscaled (scaling mode 1, or none set); std::invalid_argument otherwise.
  SmfPairIndexSource(std::shared_ptr<const TSMFv2_object> smf, std::int32_t n);

  std::int32_t Count() const override { return n_; }
  double Distance(std::int32_t i, std::int32_t j) const override {
    return smf_->Distance(i, j, 1, 0, 0.05);
  }
  PairIndexRow Describe(std::int32_t i) const override;
  bool SameRow(std::int32_t i, std::int32_t j) const override;
  std::int64_t TermCount() const override { return termCount_; }
  std::vector<std::int32_t> ProbeCoordinates(int wanted) const override;
  double CoordinateValue(std::int32_t i, std::int32_t coordinate) const override;
  PackedRow CountCells(std::int32_t i) const override {
    return smf_->RowCells(i);
  }

  const TSMFv2_object& Matrix() const { return *smf_; }

 private:
  std::shared_ptr<const TSMFv2_object> smf_;
  std::int32_t n_;
  std::int64_t termCount_ = 0;
};

}  // namespace korvane
