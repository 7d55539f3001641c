// What each pair of a check against a collection really is.
#include "analysis/AgainstRelations.h"

#include "analysis/PairRelations.h"

namespace korvane {

StructureKeys& AgainstRelations::Keys(int side, std::int32_t record) {
  auto it = keys_[side].find(record);
  if (it == keys_[side].end()) {
    const std::vector<std::string> mol = side == 0 ? newMol_(record) : collectionMol_(record);
    it = keys_[side].emplace(record, rdkit_.Compute(mol)).first;
  }
  return it->second;
}

void AgainstRelations::WithParents(std::int32_t n, std::int32_t m) {
  StructureKeys& a = Keys(0, n);
  StructureKeys& b = Keys(1, m);
  if (!NeedsParents(a, b))
    return;
  // Parents cost a standardization: made only for the records whose pairs
  // hold two constitutions.
  if (a.readable && !a.parentsKnown)
    rdkit_.AddParents(newMol_(n), a);
  if (b.readable && !b.parentsKnown)
    rdkit_.AddParents(collectionMol_(m), b);
}

PairRelation AgainstRelations::Of(std::int32_t n, std::int32_t m) {
  WithParents(n, m);
  return RelationOf(Keys(0, n), Keys(1, m));
}

bool AgainstRelations::SameUnder(std::int32_t n, std::int32_t m, MergeChoice merge) {
  WithParents(n, m);
  return korvane::SameUnder(Keys(0, n), Keys(1, m), merge);
}

std::string AgainstRelations::Detail(const PairRelation& relation, std::int32_t n, std::int32_t m) {
  return RelationDetail(relation, "new:" + std::to_string(n), "collection:" + std::to_string(m));
}

}  // namespace korvane
