#pragma once

#include <cstdint>
#include <vector>

#include "core/ProgressSink.h"
#include "pairs/DuplicateRule.h"

namespace korvane {

// The one way browsing and the automatic search learn who duplicates whom.
// Behind it either the full distance matrix (small sets, MatrixPairStore) or
// an index that keeps only the pairs found (PairIndexStore), so memory does
// not grow with n * n; PairStoreFactory picks one, and both give the pairs of
// the all-pairs loop. DuplicatesOf may be called from several threads at
// once; SetRule must not run meanwhile.
class PairStore {
 public:
  virtual ~PairStore() = default;

  virtual std::int32_t CompoundCount() const = 0;
  const DuplicateRule& Rule() const { return rule_; }

  // Makes the store answer for a new rule ("RECALCULATE" / "RESET"); may be
  // long work, so it reports progress and can be cancelled.
  virtual void SetRule(const DuplicateRule& rule, ProgressSink& progress) = 0;

  // Compounds j != n (1-based) that duplicate n under the current rule, in
  // ascending order. Numbers outside 1..CompoundCount() have none.
  virtual std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const = 0;

 protected:
  DuplicateRule rule_;
};

}  // namespace korvane
