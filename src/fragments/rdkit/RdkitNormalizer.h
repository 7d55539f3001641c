#pragma once

#include <string>
#include <vector>

#include "fragments/MolBlockNormalizer.h"

namespace korvane {

// MOL block normalization with RDKit: the block is read and sanitized (which
// perceives aromaticity), atoms are ranked canonically with ties broken, and
// a V2000 block is written with the atoms in rank order, the bonds sorted by
// their new atom numbers and every aromatic bond given bond code 4.
//
// What the fragment reader sees of each atom is kept as written: its symbol
// text and its mark field. Charges, isotopes and radicals go to the property
// lines; explicit hydrogens stay atoms; stereo marks are dropped. A block
// whose counts line announces no atoms (an empty or V3000 record) gives no
// fragments in any order and is passed through unchanged.
class RdkitNormalizer : public MolBlockNormalizer {
 public:
  bool Normalize(const std::vector<std::string>& molLines, std::vector<std::string>& normalized,
                 std::string& problem) const override;
};

}  // namespace korvane
