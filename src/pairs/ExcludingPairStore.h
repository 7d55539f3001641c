#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pairs/PairStore.h"

namespace korvane {

// A pair store that leaves some compounds out of every pair: records that
// could not be read and were skipped have empty descriptor rows, which would
// otherwise make them duplicates of each other and of every compound whose
// row is empty.
class ExcludingPairStore : public PairStore {
 public:
  // `excluded` is indexed by compound number (1-based); numbers past its end
  // are not excluded.
  ExcludingPairStore(std::unique_ptr<PairStore> inner, std::vector<bool> excluded);

  std::int32_t CompoundCount() const override { return inner_->CompoundCount(); }
  void SetRule(const DuplicateRule& rule, ProgressSink& progress) override;
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override;

 private:
  bool Excluded(std::int32_t n) const {
    return n >= 0 && static_cast<std::size_t>(n) < excluded_.size() && excluded_[n];
  }

  std::unique_ptr<PairStore> inner_;
  std::vector<bool> excluded_;
};

}  // namespace korvane
