// Structure keys on demand, one RDKit reading per perception class.

#include "analysis/StructureKeyClasses.h"

#include "analysis/PerceptionClassKey.h"
#include "rdkit/RdkitStructureKeys.h"

namespace korvane {

StructureKeyClasses::StructureKeyClasses()
    : rdkit_(std::make_unique<RdkitStructureKeys>()),
      readKeys_([rdkit = rdkit_.get()](std::span<const std::string> block) {
        // A pair shown is one pair: its parents cost little next to the
        // drawing, and tell salt forms, charge forms and tautomers apart.
        StructureKeys keys = rdkit->Compute(block);
        rdkit->AddParents(block, keys);
        return keys;
      }) {}

StructureKeyClasses::StructureKeyClasses(KeyReader readKeys) : readKeys_(std::move(readKeys)) {}

StructureKeyClasses::~StructureKeyClasses() = default;

const StructureKeys& StructureKeyClasses::KeysOf(std::int32_t n, const BlockReader& read) {
  if (auto known = byCompound_.find(n); known != byCompound_.end())
    return *known->second;
  const std::vector<std::string> block = read(n);
  std::string sort = PerceptionClassKey(block);
  std::shared_ptr<const StructureKeys> keys;
  if (auto shared = byClass_.find(sort); shared != byClass_.end() && shared->second->readable) {
    keys = shared->second;
  } else {
    keys = std::make_shared<const StructureKeys>(readKeys_(block));
    // The first reading of a class stands for it; a class read unreadable
    // keeps that reading and each later member gets its own.
    byClass_.try_emplace(std::move(sort), keys);
  }
  return *byCompound_.emplace(n, std::move(keys)).first->second;
}

void StructureKeyClasses::Forget() {
  byClass_.clear();
  byCompound_.clear();
}

}  // namespace korvane
