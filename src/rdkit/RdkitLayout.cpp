#include "rdkit/RdkitLayout.h"

#include "rdkit/RdkitMolBlock.h"

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <RDGeneral/RDLog.h>

#include <algorithm>
#include <exception>
#include <sstream>

namespace korvane {

struct RdkitLayout::QuietLogs {
  RDLog::LogStateSetter disabled;
};

RdkitLayout::RdkitLayout() : quietLogs_(std::make_unique<QuietLogs>()) {}

RdkitLayout::~RdkitLayout() = default;

bool RdkitLayout::Layout(std::span<const std::string> molLines, std::vector<std::string>& laidOut,
                         std::string& problem) const {
  return LayOut(molLines, laidOut, nullptr, problem);
}

bool RdkitLayout::Layout(std::span<const std::string> molLines, std::vector<std::string>& laidOut,
                         std::vector<std::uint8_t>& hydrogens, std::string& problem) const {
  return LayOut(molLines, laidOut, &hydrogens, problem);
}

bool RdkitLayout::LayOut(std::span<const std::string> molLines, std::vector<std::string>& laidOut,
                         std::vector<std::uint8_t>* hydrogens, std::string& problem) const {
  try {
    std::unique_ptr<RDKit::RWMol> mol = MolFromLines(molLines, false);
    if (!mol) {
      problem = "RDKit could not read the structure";
      return false;
    }
    if (hydrogens) {
      // The labels carry the hydrogens of heteroatoms, so every hydrogen
      // RDKit can do without goes (those fixing stereo or isotopic stay).
      RDKit::MolOps::removeHs(*mol);
    } else {
      // Hydrogens on carbon would crowd the picture; those on heteroatoms
      // stay as atoms, so OH and NH2 still read as such. RDKit keeps mapped
      // hydrogens, which marks the ones to keep without losing the stereo it
      // fixes on removal.
      constexpr int kKeep = 999;
      for (RDKit::Atom* atom : mol->atoms()) {
        if (atom->getAtomicNum() != 1 || atom->getDegree() != 1)
          continue;
        for (const RDKit::Atom* neighbour : mol->atomNeighbors(atom)) {
          if (neighbour->getAtomicNum() != 6)
            atom->setAtomMapNum(kKeep);
        }
      }
      RDKit::MolOps::RemoveHsParameters remove;
      remove.removeMapped = false;
      RDKit::MolOps::removeHs(*mol, remove);
      for (RDKit::Atom* atom : mol->atoms()) {
        if (atom->getAtomMapNum() == kKeep)
          atom->setAtomMapNum(0);
      }
    }
    if (mol->getNumAtoms() > kMaxAtoms) {
      problem = std::to_string(mol->getNumAtoms()) + " atoms, more than the " +
                std::to_string(kMaxAtoms) + " laid out afresh";
      return false;
    }
    RDDepict::compute2DCoords(*mol);
    if (hydrogens) {
      hydrogens->clear();
      for (const RDKit::Atom* atom : mol->atoms())
        hydrogens->push_back(static_cast<std::uint8_t>(std::min(atom->getTotalNumHs(false), 255u)));
    }
    const std::string written = RDKit::MolToMolBlock(*mol, true, -1, true, false);
    laidOut.clear();
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      laidOut.push_back(line);
      if (line == "M  END")
        break;
    }
    // The title line is the record's own, not the toolkit's.
    if (!laidOut.empty() && !molLines.empty())
      laidOut.front() = molLines.front();
    return true;
  } catch (const std::exception& e) {
    problem = e.what();
  } catch (...) {
    problem = "RDKit could not read the structure";
  }
  return false;
}

}  // namespace korvane
