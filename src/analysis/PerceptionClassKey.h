#pragma once

#include <span>
#include <string>

namespace korvane {

// A text that two MOL blocks share only when RDKit, reading them as
// RdkitStructureKeys does, must come to the same structure: the same atoms,
// bonds and property lines in the same order, and coordinates that agree on
// everything RDKit's stereo perception asks of them. Records that differ only
// by a jitter of their coordinates (docking poses, re-drawn copies) then need
// one RDKit reading between them.
//
// The key ignores the name and comment lines and the program line except its
// dimension code. Where the geometry is too close to one of RDKit's
// thresholds to be sure (an atom nearly flat, a double bond substituent
// nearly in line, a torsion near 90 degrees, a z coordinate just off zero),
// where the block is not a plain V2000 table, or where 2D wedges fix a
// centre, the key holds the coordinates as written: only a copy with the
// very same numbers shares it.
std::string PerceptionClassKey(std::span<const std::string> molLines);

}  // namespace korvane
