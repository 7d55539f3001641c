#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "descriptors/DescriptorTable.h"
#include "descriptors/PackedCellRows.h"
#include "descriptors/PackedRow.h"
#include "descriptors/TSMFv2_object.h"
#include "pairs/PairStore.h"

namespace korvane {

// Who duplicates whom under a similarity rule (DuplicateRule::similarityMode):
// the pairs whose CountSimilarity is at least the rule's similarity, as the
// all-pairs loop finds them. Compounds with the same counts form one group
// (similarity 1 to each other) and the search runs over one row per group
// (SimilarRowSearch). A compound without fragments duplicates nothing.
class SimilarityPairStore : public PairStore {
 public:
  // Compounds 1..compounds of an SMF matrix, by their counts as stored
  // (scaling plays no part). std::invalid_argument names the compound and
  // the descriptor of a negative count.
  static std::unique_ptr<SimilarityPairStore> FromSmf(std::shared_ptr<const TSMFv2_object> smf,
                                                      std::int32_t compounds,
                                                      const DuplicateRule& rule,
                                                      ProgressSink& progress);
  // Compounds 1..compounds over descriptors 1..descriptors of a table whose
  // values must all be whole counts of 0 or more: std::invalid_argument
  // names the first value that is not.
  static std::unique_ptr<SimilarityPairStore> FromTable(const DescriptorTable& table,
                                                        std::int32_t compounds,
                                                        std::int32_t descriptors,
                                                        const DuplicateRule& rule,
                                                        ProgressSink& progress);

  std::int32_t CompoundCount() const override { return count_; }
  // The rule must be a similarity rule (std::invalid_argument otherwise).
  void SetRule(const DuplicateRule& rule, ProgressSink& progress) override;
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override;

  // The similarity of compounds i and j (1-based), as the rule compares it.
  double Similarity(std::int32_t i, std::int32_t j) const;

 private:
  SimilarityPairStore(std::vector<PackedRow> rows, std::shared_ptr<const void> owner,
                      PackedCellRows fixed);
  void BuildGroups();

  std::int32_t count_ = 0;
  // rows_[n - 1]: compound n's cells, canonical; they live in owner_ or in
  // fixed_ (rows that had to be sorted, merged or cleared of zeros).
  std::vector<PackedRow> rows_;
  std::shared_ptr<const void> owner_;
  PackedCellRows fixed_;

  // groupOf_[n] for compounds 1..n (element 0 unused); members of group g are
  // members_[groupStart_[g] .. groupStart_[g + 1]), ascending. Compounds
  // without fragments each have a group of their own, marked empty.
  std::vector<std::int32_t> groupOf_;
  std::vector<std::int32_t> members_;
  std::vector<std::int64_t> groupStart_;
  std::vector<bool> emptyGroup_;
  // Linked groups under the current rule: links_[linkStart_[g] ..
  // linkStart_[g + 1]), ascending.
  std::vector<std::int32_t> links_;
  std::vector<std::int64_t> linkStart_;
};

}  // namespace korvane
