#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/PairRelation.h"
#include "core/ProgressSink.h"
#include "pairs/PairStore.h"

namespace korvane {

class PairRelations;

// What "clean --keep-first" sets aside as the same compound.
struct KeepFirstRule {
  // Every compound that duplicates one with a smaller number goes, whatever
  // its structure (the descriptors alone, no relations needed).
  bool byDescriptors = false;
  // Otherwise only the same structure goes, stereo and isotopes included
  // unless these are set aside.
  MergeChoice merge;
  // The store's pairs are those within a distance threshold rather than
  // exact duplicates: a compound then goes only for a compound that is kept
  // (leader clustering), so pairs cannot chain.
  bool threshold = false;
};

// Which compound stands for each compound once keep-first has run: itself
// when it is kept, otherwise the kept compound it was removed for, with the
// distance between the two.
struct KeepFirstResult {
  std::vector<std::int32_t> leader;  // 1-based, element 0 unused
  std::vector<double> distance;      // to the leader; 0 for a kept compound

  bool Removed(std::int32_t n) const { return leader[static_cast<std::size_t>(n)] != n; }
  std::int32_t RemovedCount() const;
  // Removed(n) for 1..count, element 0 false.
  std::vector<bool> RemovedFlags() const;
};

// Leader clustering (sphere exclusion) over compounds 1..count in order: a
// compound goes when it may join a compound already kept, and then joins the
// nearest of those (the smaller number on a tie); otherwise it is kept and
// leads a cluster of its own. No removed compound is further than the rule
// allows from the compound that stands for it, since a removed compound
// never leads.
//   candidates(n): the compounds that might stand for n (all of them may be
//     given; those not smaller than n or not kept are passed over);
//   joins(n, k): the distance from n to the kept compound k when n may go
//     for k (within the threshold, and whatever else the rule asks), nullopt
//     when it may not.
// The measure is the caller's: a distance with a threshold, a similarity
// with its cut-off turned into a distance, or a yes/no with distance 0.
KeepFirstResult LeaderClusters(
    std::int32_t count, const std::function<std::vector<std::int32_t>(std::int32_t)>& candidates,
    const std::function<std::optional<double>(std::int32_t, std::int32_t)>& joins,
    ProgressSink* progress = nullptr);

// What keep-first does with the store's pairs under `rule`; `distance` gives
// the distance of a pair (the store's measure). Exact duplicates: a compound
// is compared with every smaller duplicate, not only the smallest: of L, D
// and another D the second D goes although the smallest, L, is no match;
// equal forms chain, so the first of each structure stays (and stands for
// the later ones). With rule.threshold, LeaderClusters over the pairs. A
// record RDKit cannot read is never the same as anything, so it stays.
// `relations` may be null only with rule.byDescriptors.
KeepFirstResult KeepFirst(const PairStore& store, std::int32_t count,
                          const PairRelations* relations, const KeepFirstRule& rule,
                          const std::function<double(std::int32_t, std::int32_t)>& distance,
                          ProgressSink* progress = nullptr);

// The compounds 1..count that keep-first removes from exact duplicates
// (1-based, element 0 unused): KeepFirst without the distances.
std::vector<bool> KeepFirstRemoved(const PairStore& store, std::int32_t count,
                                   const PairRelations* relations, const KeepFirstRule& rule);

}  // namespace korvane
