#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdf/MatchingLevel.h"
#include "sdf/MolBlockNormalizer.h"

namespace RDKit::MolStandardize {
class TautomerEnumerator;
}

namespace korvane {

// MOL block normalization with RDKit: the structure of the block (elements,
// bond orders 1 to 4, charges and radicals of the atom block or of the
// CHG/RAD lines, isotopes of the mass difference or of the ISO lines; D and T
// are hydrogen isotopes) is built as an RDKit molecule and sanitized, which
// perceives aromaticity; hydrogens drawn as atoms are folded into their heavy
// atoms (all of them: the fragments see neither hydrogen isotopes nor
// stereo); at the parent level the molecule is replaced by its parent (the
// largest organic component, neutralized, as RDKit's canonical tautomer).
// Atoms are ranked canonically with ties broken, and a block is written with
// the atoms in rank order, the bonds sorted by their new atom numbers and
// every aromatic bond given bond code 4.
//
// What the fragment reader sees of each atom is kept as written: its symbol
// text and its mark field (an atom the parent gained gets its element's
// symbol). Charges go to the atom block and the property lines, isotopes and
// radicals to the property lines; stereo marks are dropped. A V3000 block is
// read through its CTAB, from CHG=, RAD= and MASS=, and written back as a
// V3000 block the same way, with CFG= as the mark; so it gives the fragments
// of the same molecule written in V2000, at any size. A block that announces
// no atoms gives no fragments in any order and is passed through unchanged.
// Refused, with the reason: symbols that are no element, bond types other
// than 1 to 4 (query bonds), bonds to missing atoms or given twice, a V3000
// CTAB its reader refuses, and whatever RDKit cannot sanitize (valence,
// kekulization).
//
// Calls may come from several threads. While the object lives, the toolkit's
// own log output is switched off: its complaints come back as the problem
// text instead, once per record.
class RdkitNormalizer : public MolBlockNormalizer {
 public:
  // level: Structure or Parent (AsWritten needs no normalizer).
  explicit RdkitNormalizer(MatchingLevel level = MatchingLevel::Structure);
  ~RdkitNormalizer() override;
  RdkitNormalizer(const RdkitNormalizer&) = delete;
  RdkitNormalizer& operator=(const RdkitNormalizer&) = delete;

  // Parents take the tautomer search, many times a reading's cost.
  bool Costly() const override { return level_ == MatchingLevel::Parent; }
  bool Normalize(std::span<const std::string> molLines, std::vector<std::string>& normalized,
                 std::string& problem) const override;

 private:
  bool NormalizeV3000(std::span<const std::string> molLines, std::vector<std::string>& normalized,
                      std::string& problem) const;

  MatchingLevel level_;
  struct QuietLogs;
  std::unique_ptr<QuietLogs> quietLogs_;
  // The parent level's canonical tautomers; its catalogue is read once.
  std::unique_ptr<RDKit::MolStandardize::TautomerEnumerator> tautomers_;
  struct ParentMakers;
  std::unique_ptr<ParentMakers> parentMakers_;
};

}  // namespace korvane
