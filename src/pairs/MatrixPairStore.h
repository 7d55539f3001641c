#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pairs/PairStore.h"
#include "pairs/TSymMatrix.h"

namespace korvane {

// The full distance matrix of an analysis run behind the pair-store
// interface: cheap for small sets, and a new rule costs nothing since every
// distance is kept. Duplicates of n are the j != n whose stored distance
// satisfies the rule.
class MatrixPairStore : public PairStore {
 public:
  MatrixPairStore(std::unique_ptr<TSymMatrix> matrix, const DuplicateRule& rule);

  std::int32_t CompoundCount() const override { return matrix_->Dimension(); }
  void SetRule(const DuplicateRule& rule, ProgressSink& progress) override { rule_ = rule; }
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override;

  const TSymMatrix& Matrix() const { return *matrix_; }

 private:
  std::unique_ptr<TSymMatrix> matrix_;
};

}  // namespace korvane
