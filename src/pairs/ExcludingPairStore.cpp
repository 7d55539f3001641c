/*
 * Wraps another pair store and filters its answers: an excluded compound gets an empty list and is
 * erased from every other compound's list.
 */
#include "pairs/ExcludingPairStore.h"

#include <algorithm>

namespace korvane {

ExcludingPairStore::ExcludingPairStore(std::unique_ptr<PairStore> inner, std::vector<bool> excluded)
    : inner_(std::move(inner)), excluded_(std::move(excluded)) {
  // Goes through inner_, because the parameter inner was moved from above and is null by now.
  rule_ = inner_->Rule();
}

void ExcludingPairStore::SetRule(const DuplicateRule& rule, ProgressSink& progress) {
  inner_->SetRule(rule, progress);
  rule_ = inner_->Rule();
}

std::vector<std::int32_t> ExcludingPairStore::DuplicatesOf(std::int32_t n) const {
  if (Excluded(n))
    return {};
  std::vector<std::int32_t> duplicates = inner_->DuplicatesOf(n);
  duplicates.erase(std::remove_if(duplicates.begin(), duplicates.end(),
                                  [this](std::int32_t j) { return Excluded(j); }),
                   duplicates.end());
  return duplicates;
}

}  // namespace korvane
