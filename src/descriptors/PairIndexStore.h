#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "descriptors/PairIndexSource.h"
#include "descriptors/PairStore.h"

namespace korvane {

// Finds the same duplicates as the all-pairs loop over the full distance
// matrix without storing n * n distances: memory grows with the compounds,
// their descriptors and the pairs found.
//
// Rows that are the same (PairIndexSource::SameRow) are grouped by hash; all
// members of a group are at distance 0.0 from each other and at one same
// distance from any other row, so the search runs over one row per group.
// Between groups, rows are swept in order of their length: two rows whose
// lengths differ by more than the threshold (plus a rounding allowance) cannot
// be within it. Pairs of integer rows are further dropped by their sums and
// non-zero counts, pairs of vector rows by a few coordinates, and in exact
// mode (or under a threshold below 1) distinct integer rows are never equal.
// Every pair that survives is decided by the exact distance of the loop, so
// the pairs found are the loop's, rounding included. The sweep runs on every
// core; the thread that calls reports progress and honours cancellation.
class PairIndexStore : public PairStore {
 public:
  // Groups the rows and finds the pairs under `rule`.
  PairIndexStore(std::shared_ptr<const PairIndexSource> source, const DuplicateRule& rule,
                 ProgressSink& progress);

  std::int32_t CompoundCount() const override { return count_; }
  void SetRule(const DuplicateRule& rule, ProgressSink& progress) override;
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override;

  // Number of groups of same rows (for reports and tests).
  std::int32_t GroupCount() const { return static_cast<std::int32_t>(groupStart_.size()) - 1; }
  // Number of pairs of distinct groups that satisfy the rule.
  std::int64_t GroupLinkCount() const { return static_cast<std::int64_t>(links_.size()) / 2; }

 private:
  void BuildGroups(ProgressSink& progress);
  void BuildSweepOrder();
  void BuildProbes();
  void FindLinks(ProgressSink& progress);

  std::shared_ptr<const PairIndexSource> source_;
  std::int32_t count_ = 0;

  // groupOf_[n] for compounds 1..n (element 0 unused); members of group g are
  // members_[groupStart_[g] .. groupStart_[g + 1]), ascending.
  std::vector<std::int32_t> groupOf_;
  std::vector<std::int32_t> members_;
  std::vector<std::int64_t> groupStart_;

  // One row per group, in ascending order of length, with what the sweep tests.
  struct SweepRow {
    double norm;
    std::int64_t sum;
    std::int32_t nonZero;
    std::int32_t group;
    std::int32_t compound;  // smallest member of the group
    bool integerRow;
    bool vectorRow;
  };
  std::vector<SweepRow> sweep_;
  bool probesReady_ = false;
  int probeCount_ = 0;
  std::vector<double> probes_;  // probeCount_ values per sweep row
  double relativeSlack_ = 0.0;
  double absoluteSlack_ = 0.0;
  bool hasNonIntegerRow_ = false;

  // Links between groups under the current rule, both directions: the groups
  // linked to g are links_[linkStart_[g] .. linkStart_[g + 1]), ascending.
  bool sameGroupMatches_ = true;
  std::vector<std::int32_t> links_;
  std::vector<std::int64_t> linkStart_;
};

}  // namespace korvane
