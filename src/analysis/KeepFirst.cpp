// The one rule of "kept": which compounds clean --keep-first removes, and
// for each removed compound the kept one that stands for it. The summary of
// find, its group table and the review page all read it from here.
#include "analysis/KeepFirst.h"

#include <stdexcept>

#include "analysis/PairRelations.h"
#include "core/Rounding.h"

namespace korvane {

// Counts the entries whose leader is another compound: for leaders 1, 1, 3 of compounds 1 to 3 the
// answer is 1. An empty `leader` gives 0, as the loop from 1 never runs.
std::int32_t KeepFirstResult::RemovedCount() const {
  std::int32_t removed = 0;
  for (std::size_t n = 1; n < leader.size(); ++n) {
    if (leader[n] != static_cast<std::int32_t>(n))
      ++removed;
  }
  return removed;
}

std::vector<bool> KeepFirstResult::RemovedFlags() const {
  // A result that was never filled still yields one element, so element 0 exists for callers that
  // count from 1.
  std::vector<bool> removed(leader.empty() ? 1 : leader.size(), false);
  for (std::size_t n = 1; n < leader.size(); ++n)
    removed[n] = leader[n] != static_cast<std::int32_t>(n);
  return removed;
}

namespace {

// The starting state of both searches: each compound leads itself at distance 0, so a compound no
// step touches counts as kept. A negative count is taken as 0 and leaves only the unused element
// 0.
KeepFirstResult AllKept(std::int32_t count) {
  const std::size_t size = static_cast<std::size_t>(count < 0 ? 0 : count) + 1;
  KeepFirstResult result;
  result.leader.resize(size);
  result.distance.assign(size, 0.0);
  for (std::size_t n = 0; n < size; ++n)
    result.leader[n] = static_cast<std::int32_t>(n);
  return result;
}

}  // namespace

// One ascending pass is enough: when n is reached, the fate of each smaller compound is final. If
// 1 is near 2 and 2 near 3, but 1 is far from 3, then 2 joins 1, and 3 passes over the removed 2
// and stays.
KeepFirstResult LeaderClusters(
    std::int32_t count, const std::function<std::vector<std::int32_t>(std::int32_t)>& candidates,
    const std::function<std::optional<double>(std::int32_t, std::int32_t)>& joins,
    ProgressSink* progress) {
  KeepFirstResult result = AllKept(count);
  for (std::int32_t n = 1; n <= count; ++n) {
    std::int32_t best = 0;
    double bestDistance = 0.0;
    for (std::int32_t k : candidates(n)) {
      // Only a kept compound may lead: joining a removed one is what lets
      // pairs chain.
      if (k < 1 || k >= n || result.leader[static_cast<std::size_t>(k)] != k)
        continue;
      const std::optional<double> d = joins(n, k);
      if (!d)
        continue;
      // The tie test makes the outcome independent of the order of the candidates: with 5 and then
      // 2 both at 0.3, 2 wins.
      if (best == 0 || *d < bestDistance || (*d == bestDistance && k < best)) {
        best = k;
        bestDistance = *d;
      }
    }
    if (best != 0) {
      result.leader[static_cast<std::size_t>(n)] = best;
      result.distance[static_cast<std::size_t>(n)] = bestDistance;
    }
    if (progress)
      progress->Step(ProgressPercent(n, count));
  }
  return result;
}

KeepFirstResult KeepFirst(const PairStore& store, std::int32_t count,
                          const PairRelations* relations, const KeepFirstRule& rule,
                          const std::function<double(std::int32_t, std::int32_t)>& distance,
                          ProgressSink* progress) {
  // Checked before any pair is looked at, because `same` dereferences `relations` whenever
  // byDescriptors is off.
  if (!rule.byDescriptors && !relations)
    throw std::invalid_argument("keep-first by structure needs the relations of the pairs");
  auto same = [&](std::int32_t n, std::int32_t k) {
    return rule.byDescriptors || SameUnder(relations->KeysOf(n), relations->KeysOf(k), rule.merge);
  };
  if (rule.threshold) {
    return LeaderClusters(
        count, [&](std::int32_t n) { return store.DuplicatesOf(n); },
        [&](std::int32_t n, std::int32_t k) -> std::optional<double> {
          if (!same(n, k))
            return std::nullopt;
          // Without a distance function all matches tie at 0, so the smallest kept match leads.
          return distance ? distance(n, k) : 0.0;
        },
        progress);
  }
  KeepFirstResult result = AllKept(count);
  for (std::int32_t n = 1; n <= count; ++n) {
    // In ascending order: the smaller duplicates come first.
    for (std::int32_t j : store.DuplicatesOf(n)) {
      if (j >= n)
        break;
      if (same(n, j)) {
        // j's own leader is taken, not j, since j may itself have been removed. If 2 went for 1
        // and 4 matches 2 first, 4 gets leader 1, and its distance is measured to 1.
        const std::int32_t leader = result.leader[static_cast<std::size_t>(j)];
        result.leader[static_cast<std::size_t>(n)] = leader;
        result.distance[static_cast<std::size_t>(n)] = distance ? distance(n, leader) : 0.0;
        break;
      }
    }
    if (progress)
      progress->Step(ProgressPercent(n, count));
  }
  return result;
}

std::vector<bool> KeepFirstRemoved(const PairStore& store, std::int32_t count,
                                   const PairRelations* relations, const KeepFirstRule& rule) {
  // Leaving out the distances cannot change the flags: a compound goes as soon as some match
  // exists, and distance only decides which kept compound stands for it.
  return KeepFirst(store, count, relations, rule, nullptr).RemovedFlags();
}

}  // namespace korvane
