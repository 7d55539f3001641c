#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pairs/CountPrefixIndex.h"
#include "pairs/PairIndexSource.h"
#include "pairs/PairStore.h"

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
//
// Under a threshold of 1 or more, pairs of count rows (SMF counts) can come
// from a CountPrefixIndex instead: the computed distance of two integer
// vectors passes only when their exact squared distance is at most the
// squared threshold plus the rounding allowance, and that squared distance is
// at least their L1 difference, so they differ in at most K = floor(that
// bound) occurrences, which the index finds without comparing every pair of
// close lengths. Rows the index cannot take (real values, negative counts,
// rows of at most K occurrences, lengths that are not finite) are swept as
// before, against every row within their length window. Which search runs is
// decided per rule from counts of the comparisons each would make: the sweep
// wins for large thresholds (K near the size of the rows), for tables of
// reals and for scaled data (which never reach this store as count rows).
class PairIndexStore : public PairStore {
 public:
  enum class ThresholdSearch {
    Cheapest,    // the one estimated to compare fewer pairs
    Sweep,       // always the length sweep
    CountIndex,  // the index wherever it applies (tests and measurements)
  };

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

  // Takes effect from the next SetRule.
  void ChooseThresholdSearch(ThresholdSearch choice) { searchChoice_ = choice; }
  // True when the last rule's pairs of count rows came from the index.
  bool UsedCountIndex() const { return usedCountIndex_; }

 private:
  void BuildGroups(ProgressSink& progress);
  void BuildSweepOrder();
  void BuildProbes();
  void FindLinks(ProgressSink& progress);
  void BuildCountIndex(ProgressSink& progress);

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
    bool countRow;
  };
  std::vector<SweepRow> sweep_;
  bool probesReady_ = false;
  int probeCount_ = 0;
  std::vector<double> probes_;  // probeCount_ values per sweep row
  double relativeSlack_ = 0.0;
  double absoluteSlack_ = 0.0;
  bool hasNonIntegerRow_ = false;
  bool hasCountRow_ = false;

  // Over sweep rows; made on first need.
  std::unique_ptr<CountPrefixIndex> countIndex_;
  ThresholdSearch searchChoice_ = ThresholdSearch::Cheapest;
  bool usedCountIndex_ = false;

  // Links between groups under the current rule, both directions: the groups
  // linked to g are links_[linkStart_[g] .. linkStart_[g + 1]), ascending.
  bool sameGroupMatches_ = true;
  std::vector<std::int32_t> links_;
  std::vector<std::int64_t> linkStart_;
};

}  // namespace korvane
