#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/PairRelation.h"
#include "core/ProgressSink.h"
#include "pairs/DuplicateGroups.h"
#include "pairs/PairStore.h"
#include "rdkit/StructureKeys.h"

namespace korvane {

class RdkitStructureKeys;
class SdfRecordReader;

// The relation of every reported pair. The MOL blocks of the compounds in
// some pair (in a group) are read in one pass over the SD file and sorted
// into classes that RDKit must read alike (PerceptionClassKey): copies of one
// structure that differ only by a jitter of their coordinates share one
// class. The canonical forms are computed once per class, on all cores; each
// pair then only compares strings.
class PairRelations {
 public:
  // A compound RDKit could not read: its pairs are reported as unknown.
  struct Unreadable {
    std::int32_t compound = 0;
    std::int64_t line = 0;  // the record's first line
    std::string problem;
  };

  // threads: 0 takes one per core.
  PairRelations(const std::string& sdfPath, const DuplicateGroups& groups, int threads,
                ProgressSink* progress = nullptr);

  // Keys of a compound in no pair are empty and not readable.
  const StructureKeys& KeysOf(std::int32_t n) const;
  PairRelation Of(std::int32_t a, std::int32_t b) const { return RelationOf(KeysOf(a), KeysOf(b)); }
  const std::vector<Unreadable>& UnreadableRecords() const { return unreadable_; }

 private:
  // The parent forms of the classes whose group holds two constitutions.
  void AddParents(const DuplicateGroups& groups, const RdkitStructureKeys& rdkit,
                  const std::vector<std::uint64_t>& offsets,
                  const std::vector<std::int64_t>& before, int threads, SdfRecordReader& reader);

  // Compound number to class; a compound in no group has class -1.
  std::vector<std::int32_t> classOf_;
  std::vector<StructureKeys> classKeys_;
  std::vector<Unreadable> unreadable_;
  StructureKeys none_;
};

// "stereo undefined in 12", "isotopes differ too", "salts differ too",
// "charges differ too", joined by "; ", or
// nothing: what a relation word alone does not say, for the pair a, b.
std::string RelationDetail(const PairRelation& relation, std::int32_t a, std::int32_t b);
// The same with the two records named as the caller names them.
std::string RelationDetail(const PairRelation& relation, const std::string& a,
                           const std::string& b);

}  // namespace korvane
