#include "rdkit/RdkitStructureKeys.h"

#include "rdkit/RdkitMolBlock.h"

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/MolStandardize/MolStandardize.h>
#include <GraphMol/MolStandardize/Tautomer.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <RDGeneral/RDLog.h>

#include <algorithm>
#include <exception>
#include <vector>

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

// The standardizer's catalogues, read once.
struct RdkitStructureKeys::Standardizer {
  RDKit::MolStandardize::TautomerEnumerator tautomers;
  Standardizer() { tautomers.setMaxTautomers(200); }
};

RdkitStructureKeys::RdkitStructureKeys()
    : quietLogs_(std::make_unique<QuietLogs>()), standardizer_(std::make_unique<Standardizer>()) {}

RdkitStructureKeys::~RdkitStructureKeys() = default;

StructureKeys RdkitStructureKeys::Compute(std::span<const std::string> molLines) const {
  StructureKeys keys;
  try {
    std::unique_ptr<RDKit::RWMol> mol = MolFromLines(molLines, true);
    if (!mol) {
      keys.problem = "RDKit could not read the structure";
      return keys;
    }
    // Two empty records are not one compound: nothing says what either is.
    if (mol->getNumAtoms() == 0) {
      keys.problem = "the record has no atoms";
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

void RdkitStructureKeys::AddParents(std::span<const std::string> molLines,
                                    StructureKeys& keys) const {
  if (!keys.readable || keys.parentsKnown)
    return;
  try {
    std::unique_ptr<RDKit::RWMol> mol = MolFromLines(molLines, true);
    if (!mol)
      return;
    std::unique_ptr<RDKit::RWMol> fragment(RDKit::MolStandardize::fragmentParent(*mol));
    std::unique_ptr<RDKit::RWMol> charge(
        RDKit::MolStandardize::chargeParent(*fragment, RDKit::MolStandardize::defaultCleanupParameters,
                                            /*skip_standardize=*/true));
    std::unique_ptr<RDKit::ROMol> tautomer(standardizer_->tautomers.canonicalize(*charge));
    // What the largest component leaves: each other component neutralized,
    // so "HCl" and "Cl-" are one salt.
    std::vector<std::string> others;
    const std::string kept = Smiles(*fragment);
    bool skipped = false;
    for (const auto& piece : RDKit::MolOps::getMolFrags(*mol, /*sanitizeFrags=*/false)) {
      // Each component cleaned up as the whole was, so the kept one is known
      // by its SMILES and is left out once.
      RDKit::RWMol drawn(*piece);
      std::unique_ptr<RDKit::RWMol> cleaned(RDKit::MolStandardize::fragmentParent(drawn));
      if (!skipped && Smiles(*cleaned) == kept) {
        skipped = true;
        continue;
      }
      std::unique_ptr<RDKit::RWMol> neutral(RDKit::MolStandardize::chargeParent(
          *cleaned, RDKit::MolStandardize::defaultCleanupParameters, /*skip_standardize=*/true));
      others.push_back(Smiles(*neutral));
    }
    std::sort(others.begin(), others.end());
    StructureKeys parents = keys;
    parents.fragmentParent = kept;
    parents.chargeParent = Smiles(*charge);
    parents.tautomerParent = Smiles(*tautomer);
    for (const std::string& other : others)
      parents.otherComponents += (parents.otherComponents.empty() ? "" : ".") + other;
    if (parents.tautomerParent == parents.chargeParent)
      parents.tautomerParent.clear();
    if (parents.chargeParent == parents.fragmentParent)
      parents.chargeParent.clear();
    if (parents.fragmentParent == parents.full)
      parents.fragmentParent.clear();
    parents.parentsKnown = true;
    keys = std::move(parents);
  } catch (...) {
    // The parent stays unknown: RDKit's standardizer gave up on this record.
  }
}

}  // namespace korvane
