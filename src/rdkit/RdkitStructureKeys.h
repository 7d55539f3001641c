#pragma once

#include <memory>
#include <span>
#include <string>

#include "rdkit/StructureKeys.h"

namespace korvane {

// The canonical forms of a record's structure, read with RDKit from the MOL
// block as written: stereo as RDKit perceives it from 3D coordinates, wedges
// or parities, isotopes and charges kept, ordinary hydrogens made implicit
// (so explicit hydrogens of docking output do not matter).
//
// Calls may come from several threads. While the object lives, the toolkit's
// own log output is switched off; its complaint comes back as the problem.
class RdkitStructureKeys {
 public:
  RdkitStructureKeys();
  ~RdkitStructureKeys();
  RdkitStructureKeys(const RdkitStructureKeys&) = delete;
  RdkitStructureKeys& operator=(const RdkitStructureKeys&) = delete;

  // Never throws: a block RDKit cannot read, or one without atoms, gives
  // keys that are not readable, with the reason.
  StructureKeys Compute(std::span<const std::string> molLines) const;

  // Adds the parent forms to keys computed from the same lines (readable
  // ones): the largest organic component, neutralized, and its canonical
  // tautomer, as RDKit's standardizer makes them. A record whose parent
  // RDKit cannot make keeps no parent forms (its pairs of two constitutions
  // stay "other").
  void AddParents(std::span<const std::string> molLines, StructureKeys& keys) const;

 private:
  struct QuietLogs;
  std::unique_ptr<QuietLogs> quietLogs_;
  struct Standardizer;
  std::unique_ptr<Standardizer> standardizer_;
};

}  // namespace korvane
