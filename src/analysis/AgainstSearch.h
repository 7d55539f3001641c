#pragma once
// The pairs between new records and a collection: each pair has one record
// of either side, never two of one side.

#include <cstdint>
#include <vector>

#include "core/ProgressSink.h"
#include "descriptors/PackedCellRows.h"
#include "pairs/DuplicateRule.h"

namespace korvane {

// Both sides' rows must be in one vocabulary (FragmentColumns). The pairs are
// those find would report between the two sides of the files' concatenation:
// equal counts, Euclidean distance at most t, or count similarity at least s
// (DuplicateRule), decided by the same functions; records marked unusable
// (skipped as unreadable) are in no pair.
//
// Without comparing every pair: a new row within L1 difference K of a
// collection row (distance t gives K = t * t, as the differences are whole
// numbers) misses at most K of its own occurrences there, so the collection
// row holds one of the new row's rarest columns whose counts add up to K + 1
// (rarest by how many collection rows hold them); with a similarity s it
// misses at most (1 - s) times its sum. Only the lists of those columns are
// gathered, from one pass over the collection, and each candidate is decided
// by the exact test. Collection rows too small to need a shared column are
// compared with every new row.
class AgainstSearch {
 public:
  struct Match {
    std::int32_t newRecord;         // 1-based
    std::int32_t collectionRecord;  // 1-based
    double distance;
    double similarity;
  };

  // Every pair, ordered by new record, then collection record. Runs on up to
  // `workers` threads; the calling one reports 0..100 to `progress` and
  // honours cancellation (ECancelled).
  static std::vector<Match> Find(const PackedCellRows& newRows, const std::vector<bool>& newUsable,
                                 const PackedCellRows& collection,
                                 const std::vector<bool>& collectionUsable,
                                 const DuplicateRule& rule, int workers, ProgressSink& progress);

  // The same by comparing every pair (tests).
  static std::vector<Match> FindByAllPairs(const PackedCellRows& newRows,
                                           const std::vector<bool>& newUsable,
                                           const PackedCellRows& collection,
                                           const std::vector<bool>& collectionUsable,
                                           const DuplicateRule& rule);
};

}  // namespace korvane
