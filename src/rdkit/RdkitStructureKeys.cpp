#include "rdkit/RdkitStructureKeys.h"

#include "rdkit/RdkitMolBlock.h"

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <RDGeneral/RDLog.h>

#include <exception>

namespace korvane {

namespace {

int DefinedStereoCount(const RDKit::ROMol& mol) {
  int defined = 0;
  for (const RDKit::Atom* atom : mol.atoms()) {
    if (atom->getChiralTag() == RDKit::Atom::CHI_TETRAHEDRAL_CW ||
        atom->getChiralTag() == RDKit::Atom::CHI_TETRAHEDRAL_CCW)
      ++defined;
  }
  for (const RDKit::Bond* bond : mol.bonds()) {
    if (bond->getStereo() > RDKit::Bond::STEREOANY)
      ++defined;
  }
  return defined;
}

bool HasIsotopes(const RDKit::ROMol& mol) {
  for (const RDKit::Atom* atom : mol.atoms()) {
    if (atom->getIsotope() != 0)
      return true;
  }
  return false;
}

std::string Smiles(const RDKit::ROMol& mol) {
  return RDKit::MolToSmiles(mol, true);
}

// Without its isotopes an atom may stop being a stereo centre (CHD), and a
// deuterium becomes an ordinary hydrogen: both are settled again so the form
// matches the same structure written without labels.
std::string SmilesWithoutIsotopes(const RDKit::ROMol& mol, bool keepStereo) {
  RDKit::RWMol copy(mol);
  for (RDKit::Atom* atom : copy.atoms())
    atom->setIsotope(0);
  RDKit::MolOps::removeHs(copy);
  if (keepStereo)
    RDKit::MolOps::assignStereochemistry(copy, true, true);
  else
    RDKit::MolOps::removeStereochemistry(copy);
  return Smiles(copy);
}

}  // namespace

struct RdkitStructureKeys::QuietLogs {
  RDLog::LogStateSetter disabled;
};

RdkitStructureKeys::RdkitStructureKeys() : quietLogs_(std::make_unique<QuietLogs>()) {}

RdkitStructureKeys::~RdkitStructureKeys() = default;

StructureKeys RdkitStructureKeys::Compute(std::span<const std::string> molLines) const {
  StructureKeys keys;
  try {
    std::unique_ptr<RDKit::RWMol> mol = MolFromLines(molLines, true);
    if (!mol) {
      keys.problem = "RDKit could not read the structure";
      return keys;
    }
    keys.full = Smiles(*mol);
    keys.definedStereo = DefinedStereoCount(*mol);
    const bool isotopes = HasIsotopes(*mol);
    if (keys.definedStereo > 0) {
      RDKit::RWMol flat(*mol);
      RDKit::MolOps::removeStereochemistry(flat);
      keys.withoutStereo = Smiles(flat);
    }
    if (isotopes) {
      keys.withoutIsotopes = SmilesWithoutIsotopes(*mol, true);
      if (keys.definedStereo > 0)
        keys.constitution = SmilesWithoutIsotopes(*mol, false);
      else
        keys.constitution = keys.withoutIsotopes;
    }
    keys.readable = true;
  } catch (const std::exception& e) {
    keys.problem = e.what();
  } catch (...) {
    keys.problem = "RDKit could not read the structure";
  }
  if (!keys.readable && keys.problem.empty())
    keys.problem = "RDKit could not read the structure";
  return keys;
}

}  // namespace korvane
