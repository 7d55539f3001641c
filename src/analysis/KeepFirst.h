#pragma once

#include <cstdint>
#include <vector>

#include "analysis/PairRelation.h"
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
};

// The compounds 1..count that keep-first removes (1-based, element 0
// unused): of each set of duplicates the first stays. A compound is compared
// with every smaller duplicate, not only the smallest: of L, D and another D
// the second D goes although the smallest, L, is no match; equal forms chain,
// so the first of each structure stays. A record RDKit cannot read is never
// the same as anything, so it stays. `relations` may be null only with
// rule.byDescriptors.
std::vector<bool> KeepFirstRemoved(const PairStore& store, std::int32_t count,
                                   const PairRelations* relations, const KeepFirstRule& rule);

}  // namespace korvane
