#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sdf/MolBlockNormalizer.h"

namespace korvane {

// MOL block normalization with RDKit: the structure of the V2000 block
// (elements, bond orders 1 to 4, charges and radicals of the atom block or
// of the CHG/RAD lines, isotopes of the mass difference or of the ISO lines)
// is built as an RDKit molecule and sanitized, which perceives aromaticity;
// atoms are ranked canonically with ties broken; a V2000 block is written
// with the atoms in rank order, the bonds sorted by their new atom numbers
// and every aromatic bond given bond code 4.
//
// What the fragment reader sees of each atom is kept as written: its symbol
// text and its mark field. Charges, isotopes and radicals go to the property
// lines; explicit hydrogens stay atoms; stereo marks are dropped. A V3000
// block (counts line stamped V3000) is read through its CTAB, from CHG=,
// RAD= and MASS=, and written back as a V3000 block the same way, with the
// atoms in rank order and CFG= as the mark; so it gives the fragments of the
// same molecule written in V2000, at any size. A block that announces no
// atoms gives no fragments in any order and is passed through unchanged.
// Refused, with the reason: symbols that are no element (D and T are
// hydrogen isotopes), bond types other than 1 to 4 (query bonds), bonds to
// missing atoms or given twice, a V3000 CTAB its reader refuses, and
// whatever RDKit cannot sanitize (valence, kekulization).
//
// Calls may come from several threads. While the object lives, the toolkit's
// own log output is switched off: its complaints come back as the problem
// text instead, once per record.
class RdkitNormalizer : public MolBlockNormalizer {
 public:
  RdkitNormalizer();
  ~RdkitNormalizer() override;
  RdkitNormalizer(const RdkitNormalizer&) = delete;
  RdkitNormalizer& operator=(const RdkitNormalizer&) = delete;

  bool Normalize(std::span<const std::string> molLines, std::vector<std::string>& normalized,
                 std::string& problem) const override;

 private:
  bool NormalizeV3000(std::span<const std::string> molLines, std::vector<std::string>& normalized,
                      std::string& problem) const;

  struct QuietLogs;
  std::unique_ptr<QuietLogs> quietLogs_;
};

}  // namespace korvane
