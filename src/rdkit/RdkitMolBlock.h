#pragma once

#include <GraphMol/RWMol.h>

#include <memory>
#include <span>
#include <string>

namespace korvane {

// A MOL block's lines (endings stripped) read by RDKit's own parser,
// sanitized, with explicit hydrogens removed or kept; null when RDKit gives
// nothing back. RDKit's exceptions pass through.
std::unique_ptr<RDKit::RWMol> MolFromLines(std::span<const std::string> molLines, bool removeHs);

}  // namespace korvane
