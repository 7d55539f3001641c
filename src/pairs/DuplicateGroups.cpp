/*
 * Joins duplicate pairs into groups with a union-find over the compound numbers 1 to n. The first
 * pass merges and counts pairs; the second reads the roots only once all merges are done, since a
 * root can still change until then.
 */
#include "pairs/DuplicateGroups.h"

#include <numeric>

#include "core/Rounding.h"

namespace korvane {

namespace {

std::int32_t Root(std::vector<std::int32_t>& parent, std::int32_t n) {
  while (parent[n] != n) {
    // Hanging each visited node on its grandparent shortens the path for later calls.
    parent[n] = parent[parent[n]];
    n = parent[n];
  }
  return n;
}

}  // namespace

DuplicateGroups::DuplicateGroups(const PairStore& store, ProgressSink* progress) {
  const std::int32_t n = store.CompoundCount();
  std::vector<std::int32_t> parent(static_cast<std::size_t>(n) + 1);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<char> paired(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::vector<std::int32_t> duplicates = store.DuplicatesOf(k);
    if (!duplicates.empty()) {
      paired[k] = 1;
      // Looking at the front alone relies on the list being in ascending order.
      if (duplicates.front() < k)
        ++later_;
    }
    for (std::int32_t j : duplicates) {
      // A pair turns up from both of its ends and is counted from the smaller one.
      if (j <= k)
        continue;
      ++pairs_;
      // The smaller root becomes the root, so a root is its group's smallest.
      const std::int32_t a = Root(parent, k);
      const std::int32_t b = Root(parent, j);
      if (a < b)
        parent[b] = a;
      else if (b < a)
        parent[a] = b;
    }
    if (progress)
      progress->Step(ProgressPercent(k, n));
  }
  group_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t k = 1; k <= n; ++k) {
    if (!paired[k])
      continue;
    group_[k] = Root(parent, k);
    ++grouped_;
    if (group_[k] == k)
      ++groups_;
  }
}

}  // namespace korvane
