#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/KeepFirst.h"
#include "pairs/DuplicateGroups.h"

namespace korvane {

// The groups that find's group table and the review page show, and what
// clean --keep-first with the same options keeps of them. Exact duplicates
// form connected groups (equal descriptors cannot chain), each known by its
// smallest compound. With a threshold, connected groups would chain (A near
// B near C, A far from C), so the groups are the leader clusters instead:
// each known by its leader, every member within the threshold of it. Groups
// of one compound are not shown.
class KeptGroups {
 public:
  // `kept`: what keep-first does under the chosen rule (relations included
  // when they were made); it may keep several compounds of one group
  // (stereoisomers, other structures).
  static KeptGroups Connected(const DuplicateGroups& groups, KeepFirstResult kept);
  // `clusters`: leader clusters by the descriptors alone.
  static KeptGroups Clusters(const KeepFirstResult& clusters, KeepFirstResult kept);

  std::int32_t CompoundCount() const { return static_cast<std::int32_t>(groupOf_.size()) - 1; }
  // The group's own compound (its smallest, or its leader); 0 for none.
  std::int32_t GroupOf(std::int32_t n) const {
    return n >= 1 && static_cast<std::size_t>(n) < groupOf_.size() ? groupOf_[n] : 0;
  }
  // The distance from n to the compound its group is known by (0 for that
  // compound itself, and for exact duplicates).
  double DistanceToGroup(std::int32_t n) const {
    return static_cast<std::size_t>(n) < toGroup_.size() ? toGroup_[n] : 0.0;
  }
  bool Kept(std::int32_t n) const { return !kept_.Removed(n); }
  // The kept compound that stands for n; n itself when it is kept.
  std::int32_t LeaderOf(std::int32_t n) const { return kept_.leader[static_cast<std::size_t>(n)]; }
  std::int32_t RemovedCount() const { return kept_.RemovedCount(); }
  const KeepFirstResult& KeepFirstOutcome() const { return kept_; }

  // The members of every group, groups in order of their own compound,
  // members in compound order.
  const std::vector<std::vector<std::int32_t>>& Groups() const { return groups_; }
  std::int32_t GroupCount() const { return static_cast<std::int32_t>(groups_.size()); }
  std::int32_t GroupedCount() const;
  // Made by Clusters (a threshold), not Connected.
  bool AreClusters() const { return clusters_; }

 private:
  KeptGroups() = default;
  void CollectGroups();

  std::vector<std::int32_t> groupOf_;
  std::vector<double> toGroup_;
  KeepFirstResult kept_;
  std::vector<std::vector<std::int32_t>> groups_;
  bool clusters_ = false;
};

}  // namespace korvane
