// Groups of duplicates as a reader reviews them: connected groups for exact
// duplicates, leader clusters with a threshold, and the compounds keep-first
// keeps of each.
#include "analysis/KeptGroups.h"

#include <map>

namespace korvane {

KeptGroups KeptGroups::Connected(const DuplicateGroups& groups, KeepFirstResult kept) {
  KeptGroups g;
  const std::int32_t count = groups.CompoundCount();
  g.groupOf_.assign(static_cast<std::size_t>(count < 0 ? 0 : count) + 1, 0);
  g.toGroup_.assign(g.groupOf_.size(), 0.0);
  for (std::int32_t n = 1; n <= count; ++n)
    g.groupOf_[static_cast<std::size_t>(n)] = groups.GroupOf(n);
  g.kept_ = std::move(kept);
  g.CollectGroups();
  return g;
}

KeptGroups KeptGroups::Clusters(const KeepFirstResult& clusters, KeepFirstResult kept) {
  KeptGroups g;
  const std::size_t size = clusters.leader.size();
  g.groupOf_.assign(size, 0);
  g.toGroup_.assign(size, 0.0);
  std::vector<bool> leads(size, false);
  for (std::size_t n = 1; n < size; ++n) {
    if (clusters.leader[n] != static_cast<std::int32_t>(n))
      leads[static_cast<std::size_t>(clusters.leader[n])] = true;
  }
  for (std::size_t n = 1; n < size; ++n) {
    const std::int32_t leader = clusters.leader[n];
    // A leader nobody joined is a group of one: not a group.
    if (leader != static_cast<std::int32_t>(n) || leads[n]) {
      g.groupOf_[n] = leader;
      g.toGroup_[n] = clusters.distance[n];
    }
  }
  g.kept_ = std::move(kept);
  g.clusters_ = true;
  g.CollectGroups();
  return g;
}

void KeptGroups::CollectGroups() {
  std::map<std::int32_t, std::vector<std::int32_t>> members;
  for (std::size_t n = 1; n < groupOf_.size(); ++n) {
    if (groupOf_[n] != 0)
      members[groupOf_[n]].push_back(static_cast<std::int32_t>(n));
  }
  groups_.clear();
  groups_.reserve(members.size());
  for (auto& [group, list] : members)
    groups_.push_back(std::move(list));
}

std::int32_t KeptGroups::GroupedCount() const {
  std::int32_t grouped = 0;
  for (const std::vector<std::int32_t>& g : groups_)
    grouped += static_cast<std::int32_t>(g.size());
  return grouped;
}

}  // namespace korvane
