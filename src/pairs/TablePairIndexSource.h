#pragma once

#include <memory>

#include "descriptors/DescriptorTable.h"
#include "pairs/PairIndexSource.h"

namespace korvane {

// The rows of a descriptor table for the pair index, compared as the
// analysis does: TableEuclidean over descriptors 1..d of compounds 1..n.
// Rows with equal values (-0.0 and 0.0 alike) are the same row; rows that
// differ only by amounts whose squares underflow are found by the search
// itself, since their distance is 0.0 as well.
class TablePairIndexSource : public PairIndexSource {
 public:
  // n and d must not exceed the table's size (std::invalid_argument).
  TablePairIndexSource(std::shared_ptr<const DescriptorTable> table, std::int32_t n,
                       std::int32_t d);

  std::int32_t Count() const override { return n_; }
  double Distance(std::int32_t i, std::int32_t j) const override;
  PairIndexRow Describe(std::int32_t i) const override;
  bool SameRow(std::int32_t i, std::int32_t j) const override;
  std::int64_t TermCount() const override { return static_cast<std::int64_t>(d_) + 2; }
  std::vector<std::int32_t> ProbeCoordinates(int wanted) const override;
  double CoordinateValue(std::int32_t i, std::int32_t coordinate) const override {
    return table_->At(i, coordinate);
  }

  const DescriptorTable& Table() const { return *table_; }
  std::int32_t Descriptors() const { return d_; }

 private:
  std::shared_ptr<const DescriptorTable> table_;
  std::int32_t n_;
  std::int32_t d_;
};

}  // namespace korvane
