#include "fragments/rdkit/RdkitNormalizer.h"

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/new_canon.h>
#include <RDGeneral/RDLog.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "core/NumberText.h"

namespace korvane {

namespace {

constexpr int kMaxV2000Count = 999;
constexpr unsigned int kSanitizeOps =
    RDKit::MolOps::SANITIZE_CLEANUP | RDKit::MolOps::SANITIZE_PROPERTIES |
    RDKit::MolOps::SANITIZE_SYMMRINGS | RDKit::MolOps::SANITIZE_KEKULIZE |
    RDKit::MolOps::SANITIZE_FINDRADICALS | RDKit::MolOps::SANITIZE_SETAROMATICITY |
    RDKit::MolOps::SANITIZE_ADJUSTHS;
// Property lines of V2000 hold at most eight atom/value pairs each.
constexpr size_t kPairsPerPropertyLine = 8;

std::string WithoutLineEnd(const std::string& line) {
  std::string s = line;
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
    s.pop_back();
  return s;
}

// Characters first..last (1-based, inclusive) of a line, fewer when the line
// is shorter.
std::string Field(const std::string& line, size_t first, size_t last) {
  if (line.size() < first)
    return std::string();
  return line.substr(first - 1, last - first + 1);
}

std::string Trimmed(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
    --e;
  return s.substr(b, e - b);
}

// An integer field; empty counts as 0. False when the text is not a number.
bool IntField(const std::string& line, size_t first, size_t last, int& value) {
  std::string text = Trimmed(Field(line, first, last));
  if (text.empty()) {
    value = 0;
    return true;
  }
  std::optional<std::int32_t> parsed = TryStrToInt(text);
  if (!parsed)
    return false;
  value = *parsed;
  return true;
}

std::string Format(const char* format, auto... args) {
  std::array<char, 128> buffer{};
  int n = std::snprintf(buffer.data(), buffer.size(), format, args...);
  if (n < 0)
    return std::string();
  return std::string(buffer.data(), std::min(static_cast<size_t>(n), buffer.size() - 1));
}

// The MOL lines RDKit gets: everything before "M  END" (or before the data
// item header that closes a record written without one), then "M  END".
std::string BlockText(std::span<const std::string> lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = WithoutLineEnd(lines[i]);
    if (line == "M  END")
      break;
    if (i >= 4 && !line.empty() && line[0] == '>')
      break;
    text += line;
    text += '\n';
  }
  text += "M  END\n";
  return text;
}

// V2000 charge code of the atom block (0 for none or out of its range).
int ChargeCode(int charge) {
  switch (charge) {
    case 3:
      return 1;
    case 2:
      return 2;
    case 1:
      return 3;
    case -1:
      return 5;
    case -2:
      return 6;
    case -3:
      return 7;
    default:
      return 0;
  }
}

void AppendPropertyLines(const std::string& tag, const std::vector<std::pair<int, int>>& pairs,
                         std::vector<std::string>& out) {
  // M  CHGnn8 aaa vvv aaa vvv ...
  for (size_t start = 0; start < pairs.size(); start += kPairsPerPropertyLine) {
    size_t count = std::min(kPairsPerPropertyLine, pairs.size() - start);
    std::string line = "M  " + tag + Format("%3d", static_cast<int>(count));
    for (size_t i = start; i < start + count; ++i) {
      line += Format(" %3d %3d", pairs[i].first, pairs[i].second);
    }
    out.push_back(line);
  }
}

struct BondLine {
  int first = 0;
  int second = 0;
  int code = 0;
};

}  // namespace

struct RdkitNormalizer::QuietLogs {
  RDLog::LogStateSetter disabled;
};

RdkitNormalizer::RdkitNormalizer() : quietLogs_(std::make_unique<QuietLogs>()) {}

RdkitNormalizer::~RdkitNormalizer() = default;

bool RdkitNormalizer::Normalize(std::span<const std::string> molLines,
                                std::vector<std::string>& normalized, std::string& problem) const {
  // Blocks without atoms give no fragments in any atom order: nothing to do.
  int atomCount = 0;
  int bondCount = 0;
  if (molLines.size() < 4) {
    normalized.assign(molLines.begin(), molLines.end());
    return true;
  }
  const std::string counts = WithoutLineEnd(molLines[3]);
  if (!IntField(counts, 1, 3, atomCount) || !IntField(counts, 4, 6, bondCount)) {
    problem = "the counts line does not hold two integers";
    return false;
  }
  if (atomCount == 0) {
    normalized.assign(molLines.begin(), molLines.end());
    return true;
  }
  if (atomCount < 0 || bondCount < 0 || atomCount > kMaxV2000Count || bondCount > kMaxV2000Count) {
    problem = "the counts line announces " + std::to_string(atomCount) + " atoms and " +
              std::to_string(bondCount) + " bonds";
    return false;
  }
  if (molLines.size() < static_cast<size_t>(atomCount) + bondCount + 4) {
    problem = "the block ends before its last atom or bond line";
    return false;
  }

  std::unique_ptr<RDKit::RWMol> mol;
  std::vector<unsigned int> ranks;
  try {
    mol.reset(RDKit::MolBlockToMol(BlockText(molLines), /*sanitize=*/false, /*removeHs=*/false));
    if (!mol) {
      problem = "the block could not be read";
      return false;
    }
    // The sanitization steps that valence checks, ring perception and
    // aromaticity need; conjugation, hybridization and the stereo perception
    // of a full read would only cost time (about a third of it).
    unsigned int failedOp = 0;
    RDKit::MolOps::sanitizeMol(*mol, failedOp, kSanitizeOps);
    // Stereo marks do not enter the fragments, so they must not steer the
    // order either: two stereoisomers get the same numbering.
    RDKit::Canon::rankMolAtoms(*mol, ranks, /*breakTies=*/true, /*includeChirality=*/false,
                               /*includeIsotopes=*/true);
  } catch (const std::exception& e) {
    problem = Trimmed(e.what());
    if (problem.empty())
      problem = "the block could not be read";
    return false;
  } catch (...) {
    problem = "the block could not be read";
    return false;
  }
  if (mol->getNumAtoms() != static_cast<unsigned>(atomCount) ||
      mol->getNumBonds() != static_cast<unsigned>(bondCount) ||
      ranks.size() != mol->getNumAtoms()) {
    problem = "the toolkit read a different number of atoms or bonds than the counts line gives";
    return false;
  }

  // The bond lines as written, to keep codes the toolkit has no bond order for.
  std::vector<BondLine> written(bondCount);
  for (int b = 0; b < bondCount; ++b) {
    const std::string line = WithoutLineEnd(molLines[4 + atomCount + b]);
    BondLine& w = written[b];
    // 111222tttsssxxxrrrccc
    if (!IntField(line, 1, 3, w.first) || !IntField(line, 4, 6, w.second) ||
        !IntField(line, 7, 9, w.code)) {
      problem = "bond line " + std::to_string(b + 1) + " does not hold integers";
      return false;
    }
    const RDKit::Bond* bond = mol->getBondWithIdx(b);
    int a1 = static_cast<int>(bond->getBeginAtomIdx()) + 1;
    int a2 = static_cast<int>(bond->getEndAtomIdx()) + 1;
    if (!((a1 == w.first && a2 == w.second) || (a1 == w.second && a2 == w.first))) {
      problem = "the toolkit read bond " + std::to_string(b + 1) + " between other atoms";
      return false;
    }
  }

  // oldAtAt[position in the written block] = atom index as read.
  std::vector<int> oldAtAt(atomCount);
  for (int a = 0; a < atomCount; ++a) {
    if (ranks[a] >= static_cast<unsigned>(atomCount)) {
      problem = "the canonical ranking is out of range";
      return false;
    }
    oldAtAt[ranks[a]] = a;
  }

  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(atomCount) + bondCount + 8);
  for (int i = 0; i < 3; ++i)
    out.push_back(WithoutLineEnd(molLines[i]));
  // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
  out.push_back(Format("%3d%3d  0  0  0  0  0  0  0  0999 V2000", atomCount, bondCount));

  std::vector<std::pair<int, int>> charges;
  std::vector<std::pair<int, int>> isotopes;
  std::vector<std::pair<int, int>> radicals;
  for (int pos = 0; pos < atomCount; ++pos) {
    const int old = oldAtAt[pos];
    const std::string line = WithoutLineEnd(molLines[4 + old]);
    const RDKit::Atom* atom = mol->getAtomWithIdx(old);
    // The coordinates and the symbol are copied as written, so the fragment
    // reader codes each atom exactly as it would in the original block; the
    // mark field travels with its atom for the same reason.
    std::string coordinates = Field(line, 1, 31);
    coordinates.resize(31, ' ');
    std::string symbol = Trimmed(Field(line, 32, 34));
    std::string mark = Field(line, 40, 42);
    if (Trimmed(mark).empty())
      mark = "  0";
    mark.resize(3, ' ');
    const int charge = atom->getFormalCharge();
    // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
    out.push_back(coordinates + Format("%-3s 0%3d", symbol.c_str(), ChargeCode(charge)) + mark +
                  "  0  0  0  0  0  0  0  0  0");
    if (charge != 0)
      charges.emplace_back(pos + 1, charge);
    if (atom->getIsotope() != 0)
      isotopes.emplace_back(pos + 1, static_cast<int>(atom->getIsotope()));
    // V2000 radical codes: 2 doublet, 3 triplet.
    if (atom->getNumRadicalElectrons() == 1)
      radicals.emplace_back(pos + 1, 2);
    if (atom->getNumRadicalElectrons() == 2)
      radicals.emplace_back(pos + 1, 3);
  }

  struct NewBond {
    int first;
    int second;
    int code;
  };
  std::vector<NewBond> bonds;
  bonds.reserve(bondCount);
  for (int b = 0; b < bondCount; ++b) {
    const RDKit::Bond* bond = mol->getBondWithIdx(b);
    int p1 = static_cast<int>(ranks[bond->getBeginAtomIdx()]) + 1;
    int p2 = static_cast<int>(ranks[bond->getEndAtomIdx()]) + 1;
    if (p1 > p2)
      std::swap(p1, p2);
    int code = written[b].code;
    // Only plain bond orders are re-derived; query and other special codes
    // are kept as written.
    if (code >= 1 && code <= 4) {
      if (bond->getIsAromatic()) {
        code = 4;
      } else if (bond->getBondType() == RDKit::Bond::SINGLE) {
        code = 1;
      } else if (bond->getBondType() == RDKit::Bond::DOUBLE) {
        code = 2;
      } else if (bond->getBondType() == RDKit::Bond::TRIPLE) {
        code = 3;
      }
    }
    bonds.push_back({p1, p2, code});
  }
  std::sort(bonds.begin(), bonds.end(), [](const NewBond& x, const NewBond& y) {
    return x.first != y.first ? x.first < y.first : x.second < y.second;
  });
  for (const NewBond& b : bonds) {
    // 111222tttsssxxxrrrccc
    out.push_back(Format("%3d%3d%3d  0", b.first, b.second, b.code));
  }

  AppendPropertyLines("CHG", charges, out);
  AppendPropertyLines("RAD", radicals, out);
  AppendPropertyLines("ISO", isotopes, out);
  out.push_back("M  END");
  normalized = std::move(out);
  return true;
}

}  // namespace korvane
