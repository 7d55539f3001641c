#pragma once
// What each pair of a check against a collection really is: the relation of
// the new record to the collection's, with RDKit from the two MOL blocks as
// written, as find --relation says it of a pair within one file.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/PairRelation.h"
#include "rdkit/RdkitStructureKeys.h"
#include "rdkit/StructureKeys.h"

namespace korvane {

class AgainstRelations {
 public:
  // A record's MOL block by its number (1-based) on one side.
  using MolBlock = std::function<std::vector<std::string>(std::int32_t)>;

  AgainstRelations(MolBlock newMol, MolBlock collectionMol)
      : newMol_(std::move(newMol)), collectionMol_(std::move(collectionMol)) {}

  // The relation of new record n to collection record m; undefinedIn 1 is
  // the new record, 2 the collection's. Each record is read once.
  PairRelation Of(std::int32_t n, std::int32_t m);
  // Whether they are one structure once `merge` is set aside.
  bool SameUnder(std::int32_t n, std::int32_t m, MergeChoice merge);
  // Why a record RDKit cannot read could not be read ("" when it could).
  std::string ProblemOfNew(std::int32_t n) { return Keys(0, n).problem; }
  std::string ProblemOfCollection(std::int32_t m) { return Keys(1, m).problem; }

  // "stereo undefined in new:3", "isotopes differ too", ...: the detail
  // column, with the records named by side.
  static std::string Detail(const PairRelation& relation, std::int32_t n, std::int32_t m);

 private:
  StructureKeys& Keys(int side, std::int32_t record);
  void WithParents(std::int32_t n, std::int32_t m);

  RdkitStructureKeys rdkit_;
  MolBlock newMol_;
  MolBlock collectionMol_;
  std::map<std::int32_t, StructureKeys> keys_[2];
};

}  // namespace korvane
