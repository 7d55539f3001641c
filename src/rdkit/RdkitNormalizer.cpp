#include "rdkit/RdkitNormalizer.h"

#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/MolStandardize/Charge.h>
#include <GraphMol/MolStandardize/Fragment.h>
#include <GraphMol/MolStandardize/MolStandardize.h>
#include <GraphMol/MolStandardize/Tautomer.h>
#include <GraphMol/PeriodicTable.h>
#include <GraphMol/new_canon.h>
#include <RDGeneral/RDLog.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "core/NumberText.h"
#include "sdf/ECtabError.h"
#include "sdf/V3000Ctab.h"

namespace korvane {

namespace {

constexpr int kMaxV2000Count = 999;
// The atom's index in the block as read, carried through every change.
constexpr const char* kReadAtProp = "korvaneReadAt";
// The kind of a query or pseudo atom (QueryAtomKind).
constexpr const char* kQueryKindProp = "korvaneQueryKind";
// A canonical tautomer is chosen among at most this many: drug-like
// molecules have far fewer, and a pathological one must not stall the run.
constexpr unsigned kMaxTautomers = 50;
// Property lines of V2000 hold at most eight atom/value pairs each.
constexpr int kPairsPerPropertyLine = 8;
// The sanitization steps that valence checks, ring perception and aromaticity
// need. Conjugation, hybridization, stereo perception and the hydrogen
// adjustment for writing aromatic SMILES would only cost time (a fifth of
// the whole for the last alone).
constexpr unsigned int kSanitizeOps =
    RDKit::MolOps::SANITIZE_CLEANUP | RDKit::MolOps::SANITIZE_PROPERTIES |
    RDKit::MolOps::SANITIZE_SYMMRINGS | RDKit::MolOps::SANITIZE_KEKULIZE |
    RDKit::MolOps::SANITIZE_FINDRADICALS | RDKit::MolOps::SANITIZE_SETAROMATICITY;

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    line.remove_suffix(1);
  return line;
}

// Characters first..last (1-based, inclusive) of a line, fewer when the line
// is shorter.
std::string_view Field(std::string_view line, size_t first, size_t last) {
  if (line.size() < first)
    return {};
  return line.substr(first - 1, last - first + 1);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
    s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
    s.remove_suffix(1);
  return s;
}

// An integer field; empty counts as 0. Nothing when the text is not a number.
// The fields are at most a few digits wide: plain digits are read here, the
// rest (signs, odd text) by the general conversion.
std::optional<int> IntField(std::string_view line, size_t first, size_t last) {
  std::string_view text = Trimmed(Field(line, first, last));
  if (text.empty())
    return 0;
  if (text.size() <= 6) {
    int value = 0;
    bool digits = true;
    for (char c : text) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (digits)
      return value;
  }
  return TryStrToInt(text);
}

// value right-aligned in a field of width characters (wider when it needs
// more), as "%*d" would write it; the blocks are written a field at a time.
void AppendInt(std::string& out, int value, int width) {
  std::array<char, 16> digits{};
  int n = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0)
    digits[n++] = '-';
  if (n < width)
    out.append(static_cast<size_t>(width - n), ' ');
  while (n > 0)
    out.push_back(digits[--n]);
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

void AppendPropertyLines(const char* tag, const std::vector<std::pair<int, int>>& pairs,
                         std::vector<std::string>& out) {
  for (size_t start = 0; start < pairs.size(); start += kPairsPerPropertyLine) {
    const size_t count = std::min<size_t>(kPairsPerPropertyLine, pairs.size() - start);
    // M  CHGnn8 aaa vvv aaa vvv ...
    std::string line = "M  ";
    line += tag;
    AppendInt(line, static_cast<int>(count), 3);
    for (size_t i = start; i < start + count; ++i) {
      line.push_back(' ');
      AppendInt(line, pairs[i].first, 3);
      line.push_back(' ');
      AppendInt(line, pairs[i].second, 3);
    }
    out.push_back(std::move(line));
  }
}

struct WrittenBond {
  int first = 0;
  int second = 0;
  int code = 0;
};

// What the block says about one atom besides its symbol.
struct WrittenAtom {
  int chargeCode = 0;  // atom-block charge field
  int massDifference = 0;
};

// The kind (1, 2, ...) of a query or pseudo atom symbol that toolkits read
// (any atom, any heteroatom, halogen, metal, R group, atom list), 0 for any
// other symbol.
int QueryAtomKind(const std::string& symbol) {
  static constexpr std::string_view kKinds[] = {"A", "AH", "Q", "QH", "X",  "XH",
                                                "M", "MH", "*", "R",  "R#", "L"};
  for (std::size_t k = 0; k < std::size(kKinds); ++k) {
    if (kKinds[k] == symbol)
      return static_cast<int>(k) + 1;
  }
  return 0;
}

// Atom a (from 0) of the symbol given, added to mol; D and T are hydrogen
// isotopes, query and pseudo atoms dummy atoms of their kind. False, with
// the problem, for a symbol that is no element.
bool AddAtom(RDKit::RWMol& mol, int a, const std::string& symbol, std::string& problem) {
  int element = -1;
  int isotope = 0;
  if (const int kind = QueryAtomKind(symbol); kind > 0) {
    // A query or pseudo atom: a dummy atom of its kind, which the canonical
    // order tells apart from the other kinds by a mark of its own.
    element = 0;
    isotope = kind;
    auto atom = std::make_unique<RDKit::Atom>(0);
    atom->setIsotope(static_cast<unsigned>(isotope));
    atom->setNoImplicit(true);
    atom->setProp(kReadAtProp, a);
    atom->setProp(kQueryKindProp, kind);
    mol.addAtom(atom.release(), false, true);
    return true;
  }
  if (symbol == "D" || symbol == "T") {
    element = 1;
    isotope = symbol == "D" ? 2 : 3;
  } else if (!symbol.empty() && symbol != "*") {
    try {
      element = RDKit::PeriodicTable::getTable()->getAtomicNumber(symbol);
    } catch (...) {
      element = -1;
    }
  }
  if (element <= 0) {
    problem = "atom " + std::to_string(a + 1) + " is '" + symbol + "', not an element";
    return false;
  }
  auto atom = std::make_unique<RDKit::Atom>(element);
  atom->setIsotope(isotope);
  // Which atom line it came from, so the block written can carry its text.
  atom->setProp(kReadAtProp, a);
  mol.addAtom(atom.release(), false, true);
  return true;
}

// Bond b (from 0) between atoms first and second (from 1) of bond type code,
// added to mol. False, with the problem, for atoms that are not there, a
// pair bonded twice, or a type that is no bond order.
bool AddBond(RDKit::RWMol& mol, int b, int first, int second, int code, int atomCount,
             std::string& problem) {
  auto which = [b] { return "bond " + std::to_string(b + 1); };
  if (first < 1 || first > atomCount || second < 1 || second > atomCount || first == second) {
    problem = which() + " joins atoms " + std::to_string(first) + " and " + std::to_string(second) +
              " of " + std::to_string(atomCount);
    return false;
  }
  if (code < 1 || code > 4) {
    problem =
        which() + " has bond type " + std::to_string(code) + ", not a bond order (1, 2, 3 or 4)";
    return false;
  }
  if (mol.getBondBetweenAtoms(first - 1, second - 1)) {
    problem = which() + " joins atoms " + std::to_string(first) + " and " + std::to_string(second) +
              " a second time";
    return false;
  }
  static constexpr RDKit::Bond::BondType kTypes[] = {RDKit::Bond::SINGLE, RDKit::Bond::DOUBLE,
                                                     RDKit::Bond::TRIPLE, RDKit::Bond::AROMATIC};
  const unsigned index = mol.addBond(first - 1, second - 1, kTypes[code - 1]) - 1;
  if (code == 4) {
    mol.getBondWithIdx(index)->setIsAromatic(true);
    mol.getAtomWithIdx(first - 1)->setIsAromatic(true);
    mol.getAtomWithIdx(second - 1)->setIsAromatic(true);
  }
  return true;
}

// The molecule as written, built for the toolkit straight from the V2000
// lines: elements, charges, isotopes, radicals, bond orders. Coordinates,
// stereo and query features are not needed to rank the atoms. Returns
// nothing and sets problem when the block cannot be taken as a structure.
std::unique_ptr<RDKit::RWMol> BuildMolecule(std::span<const std::string> lines, int atomCount,
                                            int bondCount, std::vector<WrittenBond>& bonds,
                                            std::string& problem) {
  const RDKit::PeriodicTable* table = RDKit::PeriodicTable::getTable();
  auto mol = std::make_unique<RDKit::RWMol>();
  std::vector<WrittenAtom> written(atomCount);
  std::string symbol;
  for (int a = 0; a < atomCount; ++a) {
    const std::string_view line = WithoutLineEnd(lines[4 + a]);
    // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
    symbol.assign(Trimmed(Field(line, 32, 34)));
    const std::optional<int> massDifference = IntField(line, 35, 36);
    const std::optional<int> chargeCode = IntField(line, 37, 39);
    if (!massDifference || !chargeCode) {
      problem =
          "atom " + std::to_string(a + 1) + " has a charge or mass field that is not a number";
      return nullptr;
    }
    if (!AddAtom(*mol, a, symbol, problem))
      return nullptr;
    written[a] = {*chargeCode, *massDifference};
  }

  bonds.assign(bondCount, {});
  for (int b = 0; b < bondCount; ++b) {
    const std::string_view line = WithoutLineEnd(lines[4 + atomCount + b]);
    // 111222tttsssxxxrrrccc
    const std::optional<int> first = IntField(line, 1, 3);
    const std::optional<int> second = IntField(line, 4, 6);
    const std::optional<int> code = IntField(line, 7, 9);
    if (!first || !second || !code) {
      problem = "bond " + std::to_string(b + 1) + " does not hold integers";
      return nullptr;
    }
    if (!AddBond(*mol, b, *first, *second, *code, atomCount, problem))
      return nullptr;
    bonds[b] = {*first, *second, *code};
  }

  // Property lines; any CHG or RAD line replaces the charges and radicals of
  // the atom block, any ISO line its mass differences.
  bool chargeLines = false;
  bool isotopeLines = false;
  std::vector<int> charges(atomCount, 0);
  std::vector<int> radicals(atomCount, 0);
  std::vector<int> isotopes(atomCount, 0);
  for (size_t i = 4 + static_cast<size_t>(atomCount) + bondCount; i < lines.size(); ++i) {
    const std::string_view line = WithoutLineEnd(lines[i]);
    if (line == "M  END" || (!line.empty() && line[0] == '>'))
      break;
    const std::string_view tag = Field(line, 1, 6);
    const bool charge = tag == "M  CHG";
    const bool radical = tag == "M  RAD";
    const bool isotope = tag == "M  ISO";
    if (!charge && !radical && !isotope)
      continue;
    // M  CHGnn8 aaa vvv aaa vvv ...
    const std::optional<int> count = IntField(line, 7, 9);
    if (!count || *count < 1 || *count > kPairsPerPropertyLine) {
      problem = "the line '" + std::string(line) + "' does not give 1 to 8 entries";
      return nullptr;
    }
    for (int k = 0; k < *count; ++k) {
      const std::optional<int> atom = IntField(line, 11 + 8 * k, 13 + 8 * k);
      const std::optional<int> value = IntField(line, 15 + 8 * k, 17 + 8 * k);
      if (!atom || !value || *atom < 1 || *atom > atomCount) {
        problem = "the line '" + std::string(line) + "' names no atom of the block";
        return nullptr;
      }
      if (charge)
        charges[*atom - 1] = *value;
      if (radical)
        radicals[*atom - 1] = *value;
      if (isotope)
        isotopes[*atom - 1] = *value;
    }
    chargeLines = chargeLines || charge || radical;
    isotopeLines = isotopeLines || isotope;
  }
  for (int a = 0; a < atomCount; ++a) {
    RDKit::Atom* atom = mol->getAtomWithIdx(a);
    if (!chargeLines) {
      const int code = written[a].chargeCode;
      if (code >= 1 && code <= 7 && code != 4)
        charges[a] = 4 - code;
      if (code == 4)
        radicals[a] = 2;  // doublet
    }
    atom->setFormalCharge(charges[a]);
    // V2000 radical codes: 1 singlet and 3 triplet (two electrons), 2 doublet.
    if (radicals[a] >= 1 && radicals[a] <= 3)
      atom->setNumRadicalElectrons(radicals[a] == 2 ? 1 : 2);
    if (isotopeLines) {
      if (isotopes[a] > 0)
        atom->setIsotope(isotopes[a]);
    } else if (written[a].massDifference != 0 && atom->getIsotope() == 0) {
      const int isotope =
          table->getMostCommonIsotope(atom->getAtomicNum()) + written[a].massDifference;
      if (isotope > 0)
        atom->setIsotope(isotope);
    }
  }
  return mol;
}

// The molecule of a V3000 CTAB, as BuildMolecule builds that of a V2000
// block: CHG, RAD and MASS hold what the property lines would.
std::unique_ptr<RDKit::RWMol> BuildMolecule(const V3000Ctab& ctab, std::vector<WrittenBond>& bonds,
                                            std::string& problem) {
  auto mol = std::make_unique<RDKit::RWMol>();
  const int atomCount = static_cast<int>(ctab.Atoms.size());
  for (int a = 0; a < atomCount; ++a) {
    const V3000Ctab::Atom& written = ctab.Atoms[static_cast<size_t>(a)];
    if (!AddAtom(*mol, a, written.Symbol, problem))
      return nullptr;
    RDKit::Atom* atom = mol->getAtomWithIdx(a);
    atom->setFormalCharge(written.Charge);
    if (written.Radical >= 1 && written.Radical <= 3)
      atom->setNumRadicalElectrons(written.Radical == 2 ? 1 : 2);
    if (written.Mass > 0)
      atom->setIsotope(written.Mass);
  }
  bonds.assign(ctab.Bonds.size(), {});
  for (size_t b = 0; b < ctab.Bonds.size(); ++b) {
    const V3000Ctab::Bond& bond = ctab.Bonds[b];
    if (!AddBond(*mol, static_cast<int>(b), bond.Atom1, bond.Atom2, bond.Type, atomCount, problem))
      return nullptr;
    bonds[b] = {bond.Atom1, bond.Atom2, bond.Type};
  }
  return mol;
}

// Hydrogens drawn as atoms become hydrogen counts of their heavy atoms, as
// in a drawing without them: all of them, also a deuterium or a hydrogen
// that fixes a stereo centre, since the fragments see neither isotopes of
// hydrogen nor stereo (what each pair really is comes from the record as
// written). A hydrogen with no heavy neighbour (H2, a hydride ion) stays.
void FoldHydrogens(RDKit::RWMol& mol) {
  // An aromatic heteroatom's hydrogen (the NH of a pyrrole or a pyridone)
  // survives only when written down: RDKit does not count implicit ones on
  // aromatic atoms once the property cache is made again, and the ring could
  // no longer be kekulized.
  for (RDKit::Atom* atom : mol.atoms()) {
    if (atom->getIsAromatic() && atom->getAtomicNum() != 6 && atom->getNumImplicitHs() > 0)
      atom->setNumExplicitHs(atom->getNumExplicitHs() + atom->getNumImplicitHs());
  }
  // Most drawings carry no hydrogen atoms at all; the removal would still
  // walk the molecule and copy its parameters for nothing.
  bool anyHydrogen = false;
  for (const RDKit::Atom* atom : mol.atoms())
    anyHydrogen = anyHydrogen || atom->getAtomicNum() == 1;
  if (!anyHydrogen) {
    mol.updatePropertyCache(false);
    return;
  }
  RDKit::MolOps::RemoveHsParameters ps;
  ps.removeIsotopes = true;
  ps.removeDefiningBondStereo = true;
  ps.removeWithWedgedBond = true;
  ps.removeMapped = true;
  ps.removeInSGroups = true;
  ps.removeHydrides = true;
  ps.removeNontetrahedralNeighbors = true;
  ps.showWarnings = false;
  RDKit::MolOps::removeHs(mol, ps, /*sanitize=*/false);
  mol.updatePropertyCache(false);
}

}  // namespace

// The standardizer's pieces that parse their patterns when made: made once
// per thread that needs them, lent out call by call.
struct RdkitNormalizer::ParentMakers {
  struct Set {
    RDKit::MolStandardize::LargestFragmentChooser chooser{/*preferOrganic=*/true};
    RDKit::MolStandardize::Uncharger uncharger{/*canonicalOrdering=*/true};
  };
  std::mutex mutex;
  std::vector<std::unique_ptr<Set>> idle;

  std::unique_ptr<Set> Take() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!idle.empty()) {
        std::unique_ptr<Set> set = std::move(idle.back());
        idle.pop_back();
        return set;
      }
    }
    return std::make_unique<Set>();
  }
  void Give(std::unique_ptr<Set> set) {
    std::lock_guard<std::mutex> lock(mutex);
    idle.push_back(std::move(set));
  }
};

namespace {

bool HasCharges(const RDKit::ROMol& mol) {
  for (const RDKit::Atom* atom : mol.atoms()) {
    if (atom->getFormalCharge() != 0)
      return true;
  }
  return false;
}

// The parent a registration system keeps: the largest organic component
// (salts and solvents set aside), neutralized where a neutral form exists,
// as its canonical tautomer.
template <class Makers>
std::unique_ptr<RDKit::RWMol> ParentOf(const RDKit::RWMol& mol,
                                       const RDKit::MolStandardize::TautomerEnumerator& tautomers,
                                       Makers& makers) {
  RDKit::RWMol fixed(mol);
  RDKit::MolOps::sanitizeMol(fixed);
  // The chooser and the uncharger give back what they were given for a
  // molecule of one piece and for one without charges, which most are: only
  // the tautomer step is paid for every structure.
  const RDKit::ROMol* current = &fixed;
  std::unique_ptr<RDKit::ROMol> fragment;
  std::unique_ptr<RDKit::ROMol> charge;
  std::vector<int> pieceOf;
  const bool pieces = RDKit::MolOps::getMolFrags(fixed, pieceOf) > 1;
  if (pieces || HasCharges(fixed)) {
    auto set = makers.Take();
    if (pieces) {
      fragment.reset(set->chooser.choose(fixed));
      current = fragment.get();
    }
    if (HasCharges(*current)) {
      charge.reset(set->uncharger.uncharge(*current));
      current = charge.get();
    }
    makers.Give(std::move(set));
  }
  std::unique_ptr<RDKit::ROMol> canonical(tautomers.canonicalize(*current));
  auto parent = std::make_unique<RDKit::RWMol>(*canonical);
  FoldHydrogens(*parent);
  return parent;
}

// Builds the molecule with build(), sanitizes it, folds its hydrogens, takes
// its parent at the parent level, and ranks its atoms canonically:
// atomAt[position] = the atom of mol written there. False, with the problem,
// when the structure cannot be read or ranked.
template <class Build, class Makers>
bool BuildAndRank(const Build& build, const RDKit::MolStandardize::TautomerEnumerator* tautomers,
                  Makers* makers, std::unique_ptr<RDKit::RWMol>& mol,
                  std::vector<unsigned int>& ranks, std::vector<int>& atomAt,
                  std::string& problem) {
  try {
    mol = build();
    if (!mol)
      return false;
    unsigned int failedOp = 0;
    RDKit::MolOps::sanitizeMol(*mol, failedOp, kSanitizeOps);
    FoldHydrogens(*mol);
    if (tautomers)
      mol = ParentOf(*mol, *tautomers, *makers);
    // Stereo marks do not enter the fragments, so they must not steer the
    // order either: two stereoisomers get the same numbering.
    RDKit::Canon::rankMolAtoms(*mol, ranks, /*breakTies=*/true, /*includeChirality=*/false,
                               /*includeIsotopes=*/true);
  } catch (const std::exception& e) {
    problem = std::string(Trimmed(e.what()));
    if (problem.empty())
      problem = "the structure could not be read";
    return false;
  } catch (...) {
    problem = "the structure could not be read";
    return false;
  }
  const int atomCount = static_cast<int>(mol->getNumAtoms());
  if (ranks.size() != static_cast<size_t>(atomCount)) {
    problem = "the toolkit changed the number of atoms";
    return false;
  }
  atomAt.assign(static_cast<size_t>(atomCount), -1);
  for (int a = 0; a < atomCount; ++a) {
    if (ranks[a] >= static_cast<unsigned>(atomCount) || atomAt[ranks[a]] != -1) {
      problem = "the canonical ranking is not a numbering";
      return false;
    }
    atomAt[ranks[a]] = a;
  }
  return true;
}

// The atom line an atom of mol was read from (-1 for an atom the parent
// gained, which no line describes).
int ReadAt(const RDKit::Atom& atom) {
  int at = -1;
  atom.getPropIfPresent(kReadAtProp, at);
  return at;
}

// The bonds of mol with their atoms renumbered by rank, the lower number
// first, sorted by those numbers; every aromatic bond gets bond code 4.
std::vector<WrittenBond> RankedBonds(const RDKit::RWMol& mol,
                                     const std::vector<unsigned int>& ranks) {
  std::vector<WrittenBond> bonds(mol.getNumBonds());
  for (size_t b = 0; b < bonds.size(); ++b) {
    const RDKit::Bond* bond = mol.getBondWithIdx(static_cast<unsigned>(b));
    WrittenBond& w = bonds[b];
    w.first = static_cast<int>(ranks[bond->getBeginAtomIdx()]) + 1;
    w.second = static_cast<int>(ranks[bond->getEndAtomIdx()]) + 1;
    if (w.first > w.second)
      std::swap(w.first, w.second);
    if (bond->getIsAromatic()) {
      w.code = 4;
    } else if (bond->getBondType() == RDKit::Bond::DOUBLE) {
      w.code = 2;
    } else if (bond->getBondType() == RDKit::Bond::TRIPLE) {
      w.code = 3;
    } else {
      w.code = 1;
    }
  }
  std::sort(bonds.begin(), bonds.end(), [](const WrittenBond& x, const WrittenBond& y) {
    return x.first != y.first ? x.first < y.first : x.second < y.second;
  });
  return bonds;
}

// Writes lines into the caller's list, reusing its strings; Finish drops
// the lines of an earlier, longer block.
class LineOutput {
 public:
  explicit LineOutput(std::vector<std::string>& lines) : lines_(lines) {}
  std::string& Next() {
    if (used_ == lines_.size())
      lines_.emplace_back();
    std::string& line = lines_[used_++];
    line.clear();
    return line;
  }
  void Finish() { lines_.resize(used_); }

 private:
  std::vector<std::string>& lines_;
  size_t used_ = 0;
};

}  // namespace

struct RdkitNormalizer::QuietLogs {
  RDLog::LogStateSetter disabled;
};

RdkitNormalizer::RdkitNormalizer(MatchingLevel level)
    : level_(level), quietLogs_(std::make_unique<QuietLogs>()) {
  if (level_ == MatchingLevel::Parent) {
    tautomers_ = std::make_unique<RDKit::MolStandardize::TautomerEnumerator>();
    tautomers_->setMaxTautomers(kMaxTautomers);
    tautomers_->setMaxTransforms(kMaxTautomers * 5);
    parentMakers_ = std::make_unique<ParentMakers>();
  }
}

RdkitNormalizer::~RdkitNormalizer() = default;

bool RdkitNormalizer::Normalize(std::span<const std::string> molLines,
                                std::vector<std::string>& normalized, std::string& problem) const {
  // Blocks without atoms give no fragments in any atom order: nothing to do.
  if (molLines.size() < 4) {
    normalized.assign(molLines.begin(), molLines.end());
    return true;
  }
  if (V3000Ctab::IsV3000(molLines))
    return NormalizeV3000(molLines, normalized, problem);
  const std::string_view counts = WithoutLineEnd(molLines[3]);
  // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
  const std::optional<int> atoms = IntField(counts, 1, 3);
  const std::optional<int> bondLines = IntField(counts, 4, 6);
  if (!atoms || !bondLines) {
    problem = "the counts line does not hold two integers";
    return false;
  }
  const int readAtoms = *atoms;
  const int readBonds = *bondLines;
  if (readAtoms == 0) {
    normalized.assign(molLines.begin(), molLines.end());
    return true;
  }
  if (readAtoms < 0 || readBonds < 0 || readAtoms > kMaxV2000Count || readBonds > kMaxV2000Count) {
    problem = "the counts line announces " + std::to_string(readAtoms) + " atoms and " +
              std::to_string(readBonds) + " bonds";
    return false;
  }
  if (molLines.size() < static_cast<size_t>(readAtoms) + readBonds + 4) {
    problem = "the block ends before its last atom or bond line";
    return false;
  }

  std::vector<WrittenBond> readBondList;
  std::unique_ptr<RDKit::RWMol> mol;
  std::vector<unsigned int> ranks;
  std::vector<int> atomAt;
  const auto build = [&] {
    return BuildMolecule(molLines, readAtoms, readBonds, readBondList, problem);
  };
  if (!BuildAndRank(build, tautomers_.get(), parentMakers_.get(), mol, ranks, atomAt, problem))
    return false;
  const int atomCount = static_cast<int>(atomAt.size());
  const std::vector<WrittenBond> bonds = RankedBonds(*mol, ranks);

  // From here on nothing fails: the block is written straight into the
  // caller's lines, whose strings keep their storage from record to record.
  LineOutput out(normalized);
  for (int i = 0; i < 3; ++i)
    out.Next().assign(WithoutLineEnd(molLines[i]));
  {
    // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
    std::string& line = out.Next();
    AppendInt(line, atomCount, 3);
    AppendInt(line, static_cast<int>(bonds.size()), 3);
    line.append("  0  0  0  0  0  0  0  0999 V2000");
  }

  std::vector<std::pair<int, int>> charges;
  std::vector<std::pair<int, int>> isotopes;
  std::vector<std::pair<int, int>> radicals;
  const RDKit::PeriodicTable* table = RDKit::PeriodicTable::getTable();
  for (int pos = 0; pos < atomCount; ++pos) {
    const RDKit::Atom* atom = mol->getAtomWithIdx(static_cast<unsigned>(atomAt[pos]));
    const int readAt = ReadAt(*atom);
    // The coordinates, the symbol and the mark field are copied as written,
    // so the fragment reader codes each atom exactly as it would in the
    // original block; an atom no line describes gets its element's symbol.
    const std::string_view written =
        readAt >= 0 ? WithoutLineEnd(molLines[4 + static_cast<size_t>(readAt)]) : "";
    std::string& line = out.Next();
    if (readAt >= 0)
      line.assign(Field(written, 1, 31));
    else
      line.assign("    0.0000    0.0000    0.0000 ");
    line.resize(31, ' ');
    std::string_view symbol = Trimmed(Field(written, 32, 34));
    std::string elementSymbol;
    if (readAt < 0 || symbol == "D" || symbol == "T") {
      elementSymbol = table->getElementSymbol(atom->getAtomicNum());
      symbol = elementSymbol;
    }
    std::string_view mark = Field(written, 40, 42);
    if (Trimmed(mark).empty())
      mark = "  0";
    const int charge = atom->getFormalCharge();
    // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
    line.append(symbol);
    line.append(3 - std::min<size_t>(3, symbol.size()), ' ');
    line.append(" 0");
    AppendInt(line, ChargeCode(charge), 3);
    line.append(mark);
    line.append(3 - mark.size(), ' ');
    line.append("  0  0  0  0  0  0  0  0  0");
    if (charge != 0)
      charges.emplace_back(pos + 1, charge);
    // A query atom's kind mark is no isotope of the block.
    if (atom->getIsotope() != 0 && !atom->hasProp(kQueryKindProp))
      isotopes.emplace_back(pos + 1, static_cast<int>(atom->getIsotope()));
    if (atom->getNumRadicalElectrons() == 1)
      radicals.emplace_back(pos + 1, 2);
    if (atom->getNumRadicalElectrons() == 2)
      radicals.emplace_back(pos + 1, 3);
  }

  for (const WrittenBond& b : bonds) {
    // 111222tttsssxxxrrrccc
    std::string& line = out.Next();
    AppendInt(line, b.first, 3);
    AppendInt(line, b.second, 3);
    AppendInt(line, b.code, 3);
    line.append("  0");
  }
  out.Finish();
  AppendPropertyLines("CHG", charges, normalized);
  AppendPropertyLines("RAD", radicals, normalized);
  AppendPropertyLines("ISO", isotopes, normalized);
  normalized.emplace_back("M  END");
  return true;
}

bool RdkitNormalizer::NormalizeV3000(std::span<const std::string> molLines,
                                     std::vector<std::string>& normalized,
                                     std::string& problem) const {
  V3000Ctab ctab;
  try {
    ctab.Read(molLines);
  } catch (const ECtabError& e) {
    problem = e.what();
    return false;
  }
  if (ctab.Atoms.empty()) {
    normalized.assign(molLines.begin(), molLines.end());
    return true;
  }

  std::vector<WrittenBond> readBondList;
  std::unique_ptr<RDKit::RWMol> mol;
  std::vector<unsigned int> ranks;
  std::vector<int> atomAt;
  const auto build = [&] { return BuildMolecule(ctab, readBondList, problem); };
  if (!BuildAndRank(build, tautomers_.get(), parentMakers_.get(), mol, ranks, atomAt, problem))
    return false;
  const int atomCount = static_cast<int>(atomAt.size());
  const std::vector<WrittenBond> bonds = RankedBonds(*mol, ranks);
  const RDKit::PeriodicTable* table = RDKit::PeriodicTable::getTable();

  // A V3000 block again, which holds a molecule of any size; the symbol and
  // the parity (the fragment reader's mark) travel with their atom.
  LineOutput out(normalized);
  for (int i = 0; i < 3; ++i)
    out.Next().assign(WithoutLineEnd(molLines[i]));
  out.Next() = "  0  0  0     0  0            999 V3000";
  out.Next() = "M  V30 BEGIN CTAB";
  out.Next() =
      "M  V30 COUNTS " + std::to_string(atomCount) + " " + std::to_string(bonds.size()) + " 0 0 0";
  out.Next() = "M  V30 BEGIN ATOM";
  for (int pos = 0; pos < atomCount; ++pos) {
    const RDKit::Atom* atom = mol->getAtomWithIdx(static_cast<unsigned>(atomAt[pos]));
    const int readAt = ReadAt(*atom);
    const V3000Ctab::Atom* written =
        readAt >= 0 ? &ctab.Atoms[static_cast<size_t>(readAt)] : nullptr;
    const std::string symbol = written && written->Symbol != "D" && written->Symbol != "T"
                                   ? written->Symbol
                                   : table->getElementSymbol(atom->getAtomicNum());
    // index type x y z aamap [CHG=c] [RAD=r] [CFG=p] [MASS=m]
    std::string& line = out.Next();
    line = "M  V30 " + std::to_string(pos + 1) + " " + symbol + " " +
           (written ? FloatToStr(written->X) + " " + FloatToStr(written->Y) + " " +
                          FloatToStr(written->Z)
                    : std::string("0 0 0")) +
           " 0";
    if (atom->getFormalCharge() != 0)
      line += " CHG=" + std::to_string(atom->getFormalCharge());
    if (atom->getNumRadicalElectrons() == 1)
      line += " RAD=2";
    if (atom->getNumRadicalElectrons() == 2)
      line += " RAD=3";
    if (written && written->Parity != 0)
      line += " CFG=" + std::to_string(written->Parity);
    if (atom->getIsotope() != 0 && !atom->hasProp(kQueryKindProp))
      line += " MASS=" + std::to_string(atom->getIsotope());
  }
  out.Next() = "M  V30 END ATOM";
  if (!bonds.empty()) {
    out.Next() = "M  V30 BEGIN BOND";
    int k = 0;
    for (const WrittenBond& b : bonds) {
      // index type atom1 atom2
      out.Next() = "M  V30 " + std::to_string(++k) + " " + std::to_string(b.code) + " " +
                   std::to_string(b.first) + " " + std::to_string(b.second);
    }
    out.Next() = "M  V30 END BOND";
  }
  out.Next() = "M  V30 END CTAB";
  out.Next() = "M  END";
  out.Finish();
  return true;
}

}  // namespace korvane
