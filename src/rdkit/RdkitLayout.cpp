#include "rdkit/RdkitLayout.h"

#include "rdkit/RdkitMolBlock.h"

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <RDGeneral/RDLog.h>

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
  try {
    std::unique_ptr<RDKit::RWMol> mol = MolFromLines(molLines, false);
    if (!mol) {
      problem = "RDKit could not read the structure";
      return false;
    }
    // Hydrogens on carbon would crowd the picture; those on heteroatoms stay,
    // so OH and NH2 still read as such. RDKit keeps mapped hydrogens, which
    // marks the ones to keep without losing the stereo it fixes on removal.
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
    RDDepict::compute2DCoords(*mol);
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
