#pragma once

// What a pair really is, for a front end that looks at one pair at a time:
// the structure keys of each record are worked out when it is first asked
// for, and records that RDKit must read alike (PerceptionClassKey) share one
// reading, as PairRelations shares them for a whole file.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/PairRelation.h"
#include "rdkit/StructureKeys.h"

namespace korvane {

class RdkitStructureKeys;

class StructureKeyClasses {
 public:
  // The MOL block of compound n.
  using BlockReader = std::function<std::vector<std::string>(std::int32_t)>;
  // What reads a block: RDKit unless a test counts the readings.
  using KeyReader = std::function<StructureKeys(std::span<const std::string>)>;

  StructureKeyClasses();
  explicit StructureKeyClasses(KeyReader readKeys);
  ~StructureKeyClasses();
  StructureKeyClasses(const StructureKeyClasses&) = delete;
  StructureKeyClasses& operator=(const StructureKeyClasses&) = delete;

  // The keys of compound n; `read` is asked for its block the first time.
  // A record whose class was read unreadable gets a reading of its own, so
  // it is reported with its own problem, as PairRelations does.
  const StructureKeys& KeysOf(std::int32_t n, const BlockReader& read);
  // The relation of compound a to compound b.
  PairRelation Of(std::int32_t a, std::int32_t b, const BlockReader& read) {
    const StructureKeys& keysA = KeysOf(a, read);
    return RelationOf(keysA, KeysOf(b, read));
  }
  // Another file or another analysis: the compounds' numbers may now stand
  // for other records.
  void Forget();

 private:
  std::unique_ptr<RdkitStructureKeys> rdkit_;
  KeyReader readKeys_;
  // Held by pointer so that a reference handed out stays valid while the
  // maps grow.
  std::unordered_map<std::string, std::shared_ptr<const StructureKeys>> byClass_;
  std::unordered_map<std::int32_t, std::shared_ptr<const StructureKeys>> byCompound_;
};

}  // namespace korvane
