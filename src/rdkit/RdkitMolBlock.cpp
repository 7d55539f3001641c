/*
 * Joins the lines into one newline-terminated block, parses it with sanitizing on, and hands the
 * caller ownership of the molecule.
 */
#include "rdkit/RdkitMolBlock.h"

#include <GraphMol/FileParsers/FileParsers.h>

namespace korvane {

std::unique_ptr<RDKit::RWMol> MolFromLines(std::span<const std::string> molLines, bool removeHs) {
  std::string block;
  for (const std::string& line : molLines) {
    block += line;
    block += '\n';
  }
  return std::unique_ptr<RDKit::RWMol>(RDKit::MolBlockToMol(block, true, removeHs));
}

}  // namespace korvane
