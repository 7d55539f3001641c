#pragma once

#include <cstdint>
#include <vector>

#include "core/ProgressSink.h"
#include "pairs/PairStore.h"

namespace korvane {

// The connected groups of duplicates under a store's rule: two compounds are
// in one group when a chain of pairs joins them, and a group is known by its
// smallest compound. Made in one pass over the pairs, keeping one number per
// compound, so it does not grow with the number of pairs.
class DuplicateGroups {
 public:
  // Steps `progress` (when given) through the compounds; cancellable.
  explicit DuplicateGroups(const PairStore& store, ProgressSink* progress = nullptr);

  // The group of compound n (its smallest compound), 0 when n is in no pair.
  std::int32_t GroupOf(std::int32_t n) const {
    return n >= 1 && static_cast<std::size_t>(n) < group_.size() ? group_[n] : 0;
  }
  std::int32_t CompoundCount() const { return static_cast<std::int32_t>(group_.size()) - 1; }
  std::int64_t PairCount() const { return pairs_; }
  std::int32_t GroupCount() const { return groups_; }
  // Compounds in some group.
  std::int32_t GroupedCount() const { return grouped_; }
  // Compounds that duplicate one with a smaller number: what "keep the first
  // of each set" removes. Equal to GroupedCount() - GroupCount() when the rule
  // is exact; a threshold can join a chain whose ends are no pair.
  std::int32_t LaterDuplicateCount() const { return later_; }

 private:
  std::vector<std::int32_t> group_;
  std::int64_t pairs_ = 0;
  std::int32_t groups_ = 0;
  std::int32_t grouped_ = 0;
  std::int32_t later_ = 0;
};

}  // namespace korvane
