/*
 * Lets code that needs a pair store run on pairs chosen by hand: the constructor builds sorted
 * neighbour lists once, and queries only look them up.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "pairs/PairStore.h"

namespace korvane {

// A store that answers from a fixed symmetric list of pairs.
class FixedPairs : public PairStore {
 public:
  FixedPairs(std::int32_t count, std::vector<std::pair<std::int32_t, std::int32_t>> pairs)
      : count_(count) {
    // Each pair is entered from both ends: {2, 5} lists 5 under 2 and 2 under 5. Repeated pairs
    // stay repeated.
    for (auto [a, b] : pairs) {
      of_[a].push_back(b);
      of_[b].push_back(a);
    }
    for (auto& [n, list] : of_)
      std::sort(list.begin(), list.end());
  }
  std::int32_t CompoundCount() const override { return count_; }
  // Storing a rule doesn't change the answers.
  void SetRule(const DuplicateRule& rule, ProgressSink&) override { rule_ = rule; }
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override {
    auto it = of_.find(n);
    return it == of_.end() ? std::vector<std::int32_t>{} : it->second;
  }

 private:
  std::int32_t count_;
  std::map<std::int32_t, std::vector<std::int32_t>> of_;
};

}  // namespace korvane
