#include "fragments/TFragment.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "sdf/ECtabError.h"
#include "fragments/PairOrder.h"
#include "fragments/TFragmentException.h"

namespace korvane {

namespace {

// Slot k holds the symbol of atom code k: elements by atomic number, then the
// atom-type labels of the typed atom-centred fragments, then empty slots.
constexpr std::array<std::string_view, TFragment::kSlotCount + 1> kElementSymbols = {
    "",                                                          // 0
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne",  // 1-10
    "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca",  // 11-20
    "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",  // 21-30
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr",  // 31-40
    "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",  // 41-50
    "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",  // 51-60
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb",  // 61-70
    "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",  // 71-80
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",  // 81-90
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm",  // 91-100
    "Md", "No", "Lr",                                            // 101-103
    "CD", "CT", "CB", "CA", "CO", "CN", "NI", "NA",              // 104-111
    "",   "",   "",   "",   "",   "",                            // 112-117
};
static_assert(kElementSymbols[6] == "C" && kElementSymbols[17] == "Cl" &&
              kElementSymbols[103] == "Lr" && kElementSymbols[111] == "NA");

// Symbol of each bond code; the codes not listed have none.
constexpr std::array<std::string_view, TFragment::kBondCodeCount + 1> MakeBondSymbols() {
  std::array<std::string_view, TFragment::kBondCodeCount + 1> s{};
  s[1] = "-";
  s[2] = "=";
  s[3] = "+";
  s[4] = "*";
  s[5] = ".";
  s[6] = ":";
  s[7] = "\"";
  s[8] = "~";
  s[9] = "&";
  s[10] = "0";
  s[12] = "2";
  s[13] = "4";
  s[18] = "5";
  s[21] = "6";
  s[23] = "3";
  s[28] = "7";
  s[31] = "9";
  s[32] = "8";
  s[81] = "1";
  return s;
}
constexpr auto kBondSymbols = MakeBondSymbols();

// First slot whose symbol equals a text of 0 to 2 characters, 0 for none.
// The lookup runs for every atom of every record, so it is a table instead of
// a walk over the 117 slots; it gives the same first match.
class SymbolIndex {
 public:
  SymbolIndex() {
    for (int slot = TFragment::kSlotCount; slot >= 1; --slot) {
      slot_[Key(kElementSymbols[static_cast<std::size_t>(slot)])] = static_cast<std::uint8_t>(slot);
    }
  }
  int Find(std::string_view symbol) const { return symbol.size() > 2 ? 0 : slot_[Key(symbol)]; }

 private:
  static std::size_t Key(std::string_view s) {
    if (s.empty())
      return 0;
    auto c0 = static_cast<unsigned char>(s[0]);
    if (s.size() == 1)
      return 1 + c0;
    return 257 + c0 * 256u + static_cast<unsigned char>(s[1]);
  }
  std::array<std::uint8_t, 1 + 256 + 65536> slot_{};
};

const SymbolIndex& Symbols() {
  static const SymbolIndex index;
  return index;
}

// The first two characters of a code in decimal, as the orientation keys use it.
struct CodeDigits {
  char text[2];
  int length;
};
constexpr std::array<CodeDigits, 256> MakeCodeDigits() {
  std::array<CodeDigits, 256> t{};
  for (int c = 0; c < 256; ++c) {
    if (c < 10) {
      t[c] = {{static_cast<char>('0' + c), 0}, 1};
    } else {
      int lead = c;
      while (lead >= 100)
        lead /= 10;
      t[c] = {{static_cast<char>('0' + lead / 10), static_cast<char>('0' + lead % 10)}, 2};
    }
  }
  return t;
}
constexpr auto kCodeDigits = MakeCodeDigits();
constexpr int kKeyLength = 30;

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back()))
    s.remove_suffix(1);
  return s;
}

// Characters from..to (1-based, fewer when the line is shorter), trimmed.
std::string_view Field(std::string_view line, std::size_t from, std::size_t to) {
  if (line.size() < from)
    return {};
  return Trim(line.substr(from - 1, to - from + 1));
}

// An integer field; blank counts as 0, anything else that is not an optional
// sign and digits gives nothing. errorPosition becomes 0 on success, else the
// 1-based position in the trimmed field of the first character that is not
// part of a number. Fields are three characters wide, so the value cannot
// overflow.
std::optional<std::int32_t> IntField(std::string_view line, std::size_t from, std::size_t to,
                                     std::int32_t& errorPosition) {
  const std::string_view f = Field(line, from, to);
  errorPosition = 0;
  if (f.empty())
    return 0;
  std::size_t i = 0;
  const bool negative = f[0] == '-';
  if (f[0] == '+' || f[0] == '-')
    ++i;
  if (i == f.size()) {
    errorPosition = static_cast<std::int32_t>(i) + 1;
    return std::nullopt;
  }
  std::int32_t value = 0;
  for (; i < f.size(); ++i) {
    if (f[i] < '0' || f[i] > '9') {
      errorPosition = static_cast<std::int32_t>(i) + 1;
      return std::nullopt;
    }
    value = value * 10 + (f[i] - '0');
  }
  return negative ? -value : value;
}

// Whether the orientation key of the codes read forwards is greater than
// that of the codes read backwards: each code's first two decimal digits,
// concatenated and cut to 30 characters, compared character by character.
// Both keys have the same length, and they mostly differ at once, so the
// characters are compared as they are made.
bool ForwardKeyIsGreater(const std::uint8_t* codes, int count) {
  // Codes equal from both ends give equal characters: start where they first
  // differ. Most paths read the same both ways up to there, many all along.
  int f = 0, b = count - 1, start = 0;
  while (f < b && codes[f] == codes[b]) {
    start += kCodeDigits[codes[f]].length;
    ++f;
    --b;
  }
  if (f >= b || start >= kKeyLength)
    return false;
  int fd = 0, bd = 0;
  for (int position = start; position < kKeyLength && f < count; ++position) {
    const CodeDigits& fc = kCodeDigits[codes[f]];
    const CodeDigits& bc = kCodeDigits[codes[b]];
    const char cf = fc.text[fd];
    const char cb = bc.text[bd];
    if (cf != cb)
      return cf > cb;
    if (++fd == fc.length) {
      ++f;
      fd = 0;
    }
    if (++bd == bc.length) {
      --b;
      bd = 0;
    }
  }
  return false;
}

const std::string kFileErrorText = "File error () unexpected end of file";

}  // namespace

TFragment::TFragment(MessageSink& messages) : Messages_(messages) {}

void TFragment::Reset() {
  ErrorFlag_ = 0;
  LinesRead_ = 0;
  AtomCount_ = 0;
  Stride_ = 1;
  Bonds_.assign(1, 0);
  Dist_.assign(1, 0);
  NextAtom_.assign(1, 0);
  AtomMark_.assign(1, 0);
  FailingLineIndex_ = -1;
  GraphKey_.clear();
}

void TFragment::InitTables() {
  ElementSymbols_ = kElementSymbols;
  BondSymbols_ = kBondSymbols;
  SlotsSearched_ = kSlotCount;
  TablesReady_ = true;
  BuildTextTables();
}

void TFragment::BuildTextTables() {
  for (int code = 0; code < 256; ++code) {
    for (auto [table, symbol] :
         {std::pair{&AtomText_, ElementSymbol(code)}, std::pair{&BondText_, BondSymbol(code)}}) {
      ShortText& t = (*table)[static_cast<std::size_t>(code)];
      t = {{0, 0}, static_cast<std::uint8_t>(symbol.size())};
      for (std::size_t c = 0; c < symbol.size(); ++c)
        t.Text[c] = symbol[c];
    }
  }
}

std::string_view TFragment::ElementSymbol(int code) const {
  if (code < 1 || code > SlotsSearched_)
    return {};
  return ElementSymbols_[static_cast<std::size_t>(code)];
}

std::string_view TFragment::BondSymbol(int code) const {
  if (code < 0 || code > kBondCodeCount)
    return {};
  return BondSymbols_[static_cast<std::size_t>(code)];
}

void TFragment::ThrowFileError(int lineIndex, const std::string& reason) const {
  throw TFragmentException(kFileErrorText, lineIndex, reason);
}

void TFragment::ReportLineError(int Mode, int LineNumber, std::string_view Context,
                                const std::string& reason) {
  if (Mode != 1) {
    ErrorFlag_ = 1;
    return;
  }
  std::string message = "Reading Error in SD File.\n\rLook *.SDF file: line ";
  message += std::to_string(LineNumber);
  message += ": \n\r";
  message += Context;
  message += "...";
  throw TFragmentException(message, FailingLineIndex_, reason);
}

void TFragment::ReadMolecule(std::span<const std::string> MolLines) {
  // The tables never change, so filling them once per object is the same as
  // filling them on every read.
  if (!TablesReady_)
    InitTables();
  GraphKey_.clear();
  if (MolLines.size() < 4)
    return;
  if (V3000Ctab::IsV3000(MolLines)) {
    ReadV3000(MolLines);
    return;
  }

  // Counts line (line 3):
  // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
  // aaa atoms, bbb bonds; the rest is not used.
  const std::string_view counts = MolLines[3];
  FailingLineIndex_ = 3;
  std::optional<std::int32_t> atoms = IntField(counts, 1, 3, ErrorFlag_);
  if (!atoms || *atoms < 0) {
    Messages_.Show(MessageSink::Kind::Plain, "", "Erreur");
    ThrowFileError(3, "counts line: '" + std::string(Field(counts, 1, 3)) +
                          "' in columns 1-3 is not a number of atoms");
  }
  std::optional<std::int32_t> bonds = IntField(counts, 4, 6, ErrorFlag_);
  if (!bonds || *bonds < 0) {
    Messages_.Show(MessageSink::Kind::Plain, "", "Erreur");
    ThrowFileError(3, "counts line: '" + std::string(Field(counts, 4, 6)) +
                          "' in columns 4-6 is not a number of bonds");
  }
  const int n = *atoms;
  const int m = *bonds;
  if (MolLines.size() < static_cast<std::size_t>(n) + static_cast<std::size_t>(m) + 4) {
    Messages_.Show(MessageSink::Kind::Plain, "", "Input file error");
    ThrowFileError(3, "the counts line announces " + std::to_string(n) + " atoms and " +
                          std::to_string(m) + " bonds, but the block ends after " +
                          std::to_string(MolLines.size() > 4 ? MolLines.size() - 4 : 0) +
                          " lines of them");
  }

  SizeGraph(n);

  const SymbolIndex& symbols = Symbols();
  // Atom line:
  // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
  // aaa (32-34) symbol, sss (40-42) the mark; the rest is not used.
  for (int j = 1; j <= n; ++j) {
    const std::size_t index = 3 + static_cast<std::size_t>(j);
    FailingLineIndex_ = static_cast<int>(index);
    if (index >= MolLines.size())
      ThrowFileError(static_cast<int>(index), "the block ends before atom " + std::to_string(j));
    const std::string_view line = std::string_view(MolLines[index]).substr(0, 80);
    ++LinesRead_;
    const std::string_view context = line.substr(0, 32);
    const std::string_view symbol = Field(line, 32, 34).substr(0, 2);
    std::optional<std::int32_t> mark = IntField(line, 40, 42, ErrorFlag_);
    if (!mark) {
      ReportLineError(1, LinesRead_, context,
                      "atom " + std::to_string(j) + ": '" + std::string(Field(line, 40, 42)) +
                          "' in columns 40-42 is not a number");
    }
    AtomMark_[static_cast<std::size_t>(j)] = *mark;
    const int code = symbols.Find(symbol);
    if (code == 0) {
      ReportLineError(1, LinesRead_, context,
                      "atom " + std::to_string(j) + ": '" + std::string(Field(line, 32, 34)) +
                          "' in columns 32-34 is not an element symbol");
    }
    Bonds_[Index(j, j)] = code;
  }

  // Bond line:
  // 111222tttsssxxxrrrccc
  // 111 first atom, 222 second atom, ttt bond code; the rest is not used.
  for (int b = 0; b < m; ++b) {
    const std::size_t index = 4 + static_cast<std::size_t>(n) + static_cast<std::size_t>(b);
    FailingLineIndex_ = static_cast<int>(index);
    if (index >= MolLines.size())
      ThrowFileError(static_cast<int>(index),
                     "the block ends before bond " + std::to_string(b + 1));
    const std::string_view line = std::string_view(MolLines[index]).substr(0, 80);
    ++LinesRead_;
    const std::string_view context = line.substr(0, 32);
    std::optional<std::int32_t> a1 = IntField(line, 1, 3, ErrorFlag_);
    std::optional<std::int32_t> a2 = IntField(line, 4, 6, ErrorFlag_);
    std::optional<std::int32_t> type = IntField(line, 7, 9, ErrorFlag_);
    if (!a1 || !a2 || !type) {
      ReportLineError(1, LinesRead_, context,
                      "bond " + std::to_string(b + 1) +
                          ": columns 1-9 do not hold two atom numbers and a bond type");
    }
    // A bond must join two different atoms of this molecule; anything else
    // would write outside the graph or over an atom's own code.
    if (*a1 < 1 || *a1 > n || *a2 < 1 || *a2 > n || *a1 == *a2) {
      ReportLineError(
          1, LinesRead_, context,
          "bond " + std::to_string(b + 1) +
              (*a1 == *a2 ? ": joins atom " + std::to_string(*a1) + " to itself"
                          : ": joins atoms " + std::to_string(*a1) + " and " + std::to_string(*a2) +
                                ", but the molecule has atoms 1 to " + std::to_string(n)));
    }
    StoreBond(*a1, *a2, *type);
  }
  CloseGraphKey();
  FailingLineIndex_ = -1;
}

void TFragment::SizeGraph(int n) {
  AtomCount_ = n;
  Stride_ = (static_cast<std::size_t>(n) + 1 + kLanes - 1) / kLanes * kLanes;
  const std::size_t cells = Stride_ * (static_cast<std::size_t>(n) + 1);
  Bonds_.assign(cells, 0);
  NextAtom_.assign(cells, 0);
  Dist_.assign(cells, kNotConnected);
  // Row 0, column 0, the diagonal and the padding hold 0.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(n); ++i) {
    std::int16_t* row = &Dist_[i * Stride_];
    if (i == 0) {
      std::fill(row, row + Stride_, 0);
      continue;
    }
    row[0] = 0;
    row[i] = 0;
    std::fill(row + n + 1, row + Stride_, 0);
  }
  AtomMark_.assign(static_cast<std::size_t>(n) + 1, 0);
  GraphKey_.clear();
  GraphKey_.push_back(n);
}

void TFragment::StoreBond(int i, int k, std::int32_t type) {
  Bonds_[Index(i, k)] = type;
  Bonds_[Index(k, i)] = type;
  Dist_[Index(i, k)] = 1;
  Dist_[Index(k, i)] = 1;
  NextAtom_[Index(i, k)] = static_cast<std::int16_t>(k);
  NextAtom_[Index(k, i)] = static_cast<std::int16_t>(i);
  GraphKey_.insert(GraphKey_.end(), {i, k, type});
}

void TFragment::CloseGraphKey() {
  for (int j = 1; j <= AtomCount_; ++j) {
    GraphKey_.push_back(Bonds_[Index(j, j)]);
    GraphKey_.push_back(AtomMark_[static_cast<std::size_t>(j)]);
  }
}

void TFragment::ReadV3000(std::span<const std::string> MolLines) {
  try {
    Ctab_.Read(MolLines);
  } catch (const ECtabError& e) {
    throw TFragmentException(e.what(), e.LineIndex());
  }
  const std::size_t n = Ctab_.Atoms.size();
  if (n > static_cast<std::size_t>(kMaxAtoms)) {
    throw TFragmentException("V3000 CTAB: " + std::to_string(n) + " atoms, more than the " +
                                 std::to_string(kMaxAtoms) + " a molecule may have for fragments",
                             Ctab_.CountsLineIndex);
  }
  SizeGraph(static_cast<int>(n));

  // Each atom and bond entry counts as one line read, whatever the number
  // of lines it is continued on, as each V2000 atom and bond line does; the
  // error shows the entry's first line.
  const SymbolIndex& symbols = Symbols();
  for (std::size_t j = 1; j <= n; ++j) {
    const V3000Ctab::Atom& atom = Ctab_.Atoms[j - 1];
    FailingLineIndex_ = atom.LineIndex;
    ++LinesRead_;
    AtomMark_[j] = atom.Parity;
    const int code = symbols.Find(std::string_view(atom.Symbol).substr(0, 2));
    if (code == 0) {
      const std::string_view line = MolLines[static_cast<std::size_t>(atom.LineIndex)];
      ReportLineError(
          1, LinesRead_, line.substr(0, 32),
          "atom " + std::to_string(j) + ": '" + atom.Symbol + "' is not an element symbol");
    }
    Bonds_[Index(static_cast<int>(j), static_cast<int>(j))] = code;
  }
  // The reader has checked that each bond joins two different atoms.
  for (const V3000Ctab::Bond& bond : Ctab_.Bonds) {
    ++LinesRead_;
    StoreBond(bond.Atom1, bond.Atom2, bond.Type);
  }
  CloseGraphKey();
  FailingLineIndex_ = -1;
}

void TFragment::GenerateFragments(std::span<const std::string> MolLines, FragmentList& Output,
                                  int FragmentType, std::uint8_t MinAtoms, std::uint8_t MaxAtoms,
                                  bool MarkedOnly) {
  ReadMolecule(MolLines);
  for (FragmentList& list : Work_)
    list.Clear();
  std::size_t filled = 0;
  switch (FragmentType) {
    case 1:
    case 2:
    case 3:
      MakeSequenceFragments(Work_[0], Work_[1], Work_[2], MinAtoms, MaxAtoms, FragmentType == 1,
                            FragmentType == 2, FragmentType == 3, MarkedOnly);
      filled = static_cast<std::size_t>(FragmentType - 1);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      MakeAtomCentredFragments(Work_[0], Work_[1], Work_[2], FragmentType == 4, FragmentType == 5,
                               FragmentType == 6, FragmentType == 7, MarkedOnly);
      filled = FragmentType == 7 ? 0 : static_cast<std::size_t>(FragmentType - 4);
      break;
    default:
      return;
  }
  Output.Swap(Work_[filled]);
}

void TFragment::ShortestPaths() {
  // All pairs, k outermost, keeping the first shortest path met (strictly
  // shorter paths only): which of several equal paths a pair keeps decides
  // the atoms and bonds its sequence shows. Unconnected pairs hold 1001; for
  // molecules within the 255-atom limit no sum of two real distances reaches
  // it, and row 0, column 0, the diagonal and the padding hold 0, so one
  // comparison over whole rows makes the same choices as a loop that skips
  // unconnected pairs and equal indices explicitly.
  using Lanes = std::int16_t __attribute__((vector_size(kLanes * sizeof(std::int16_t))));
  const int n = AtomCount_;
  for (int k = 1; k <= n; ++k) {
    const std::int16_t* dk = &Dist_[Index(k, 0)];
    for (int i = 1; i <= n; ++i) {
      if (i == k)
        continue;
      std::int16_t* di = &Dist_[Index(i, 0)];
      const std::int16_t dik = di[k];
      if (dik == kNotConnected)
        continue;
      std::int16_t* ni = &NextAtom_[Index(i, 0)];
      const std::int16_t nik = ni[k];
      for (std::size_t j = 0; j < Stride_; j += kLanes) {
        Lanes through, direct, next;
        std::memcpy(&through, dk + j, sizeof through);
        std::memcpy(&direct, di + j, sizeof direct);
        std::memcpy(&next, ni + j, sizeof next);
        through += dik;
        const Lanes shorter = through < direct;
        direct = shorter ? through : direct;
        next = shorter ? Lanes{} + nik : next;
        std::memcpy(di + j, &direct, sizeof direct);
        std::memcpy(ni + j, &next, sizeof next);
      }
    }
  }
}

void TFragment::WriteSequence(FragmentList& out, int form, const std::uint8_t* codes, int count) {
  const bool reverse = ForwardKeyIsGreater(codes, count);
  // Symbols are at most two characters: copy two, advance by the length.
  char text[2 * (2 * kMaxSequenceAtoms + 1) + 2];
  std::size_t length = 0;
  for (int k = 0; k < count; ++k) {
    const int code = codes[reverse ? count - 1 - k : k];
    // form 1: atoms only; 2: bonds only; 3: atom, bond, atom, ...
    const bool isAtom = form == 1 || (form == 3 && k % 2 == 0);
    const ShortText& symbol = (isAtom ? AtomText_ : BondText_)[static_cast<std::size_t>(code)];
    text[length] = symbol.Text[0];
    text[length + 1] = symbol.Text[1];
    length += symbol.Length;
  }
  out.Add(std::string_view(text, length));
}

void TFragment::MakeSequenceFragments(FragmentList& AtomsOut, FragmentList& BondsOut,
                                      FragmentList& BothOut, std::uint8_t MinAtoms,
                                      std::uint8_t MaxAtoms, bool WantAtoms, bool WantBonds,
                                      bool WantBoth, bool MarkedOnly) {
  const int n = AtomCount_;
  if (n > kMaxSequenceAtoms) {
    // Atom numbers and distances of the sequence tables are 8-bit.
    Messages_.Show(MessageSink::Kind::Warning, "",
                   "Too many atoms for sequence fragments: > " + std::to_string(kMaxSequenceAtoms));
    ErrorFlag_ = 1;
    return;
  }
  ShortestPaths();

  const int low = static_cast<int>(MinAtoms) - 1;
  const int high = static_cast<int>(MaxAtoms) - 1;
  Pairs_.clear();
  for (int i = 1; i <= n; ++i) {
    const std::int16_t* di = &Dist_[Index(i, 0)];
    for (int j = 1; j < i; ++j) {
      const int d = di[j];
      if (d < low || d > high)
        continue;
      if (MarkedOnly && AtomMark_[static_cast<std::size_t>(i)] != kMarked &&
          AtomMark_[static_cast<std::size_t>(j)] != kMarked) {
        continue;
      }
      if (Pairs_.size() == static_cast<std::size_t>(kMaxPairs)) {
        Messages_.Show(MessageSink::Kind::Warning, "",
                       "Too many molecular fragments: > " + std::to_string(kMaxPairs));
        ErrorFlag_ = 1;
        return;
      }
      Pairs_.push_back({d, i, j});
    }
  }
  OrderPairsByDistance();

  for (const Pair& pair : Pairs_) {
    // Walk the kept shortest path from the larger atom number to the smaller.
    // A walk within the molecule has at most n + 1 atoms (n <= 255 here).
    std::int32_t path[kMaxSequenceAtoms + 2];
    int atoms = 0;
    int x = pair.First;
    path[atoms++] = x;
    while (x != pair.Last && atoms <= n) {
      x = NextAtom_[Index(x, pair.Last)];
      if (x < 1 || x > n)
        break;
      path[atoms++] = x;
    }
    if (x != pair.Last)
      continue;  // cannot happen with a consistent path matrix

    // Codes interleaved: atom, bond, atom, ... (low 8 bits of each).
    std::uint8_t both[2 * (kMaxSequenceAtoms + 2)];
    for (int k = 0; k < atoms; ++k) {
      const int a = path[k];
      both[2 * k] = static_cast<std::uint8_t>(Bonds_[Index(a, a)]);
      if (k + 1 < atoms)
        both[2 * k + 1] = static_cast<std::uint8_t>(Bonds_[Index(a, path[k + 1])]);
    }
    if (WantAtoms || WantBonds) {
      std::uint8_t atomCodes[kMaxSequenceAtoms + 1];
      std::uint8_t bondCodes[kMaxSequenceAtoms + 1];
      for (int k = 0; k < atoms; ++k)
        atomCodes[k] = both[2 * k];
      for (int k = 0; k + 1 < atoms; ++k)
        bondCodes[k] = both[2 * k + 1];
      if (WantAtoms)
        WriteSequence(AtomsOut, 1, atomCodes, atoms);
      if (WantBonds)
        WriteSequence(BondsOut, 2, bondCodes, atoms - 1);
    }
    if (WantBoth)
      WriteSequence(BothOut, 3, both, 2 * atoms - 1);
  }
}

void TFragment::OrderPairsByDistance() {
  OrderLikeSelectionSort(
      Pairs_.size(), [this](std::size_t p) { return Pairs_[p].Distance; },
      [this](std::size_t a, std::size_t b) { std::swap(Pairs_[a], Pairs_[b]); }, Positions_);
}

void TFragment::MakeAtomCentredFragments(FragmentList& AtomsOut, FragmentList& BondsOut,
                                         FragmentList& BothOut, bool WantAtoms, bool WantBonds,
                                         bool WantBoth, bool WantTyped, bool MarkedOnly) {
  const int n = AtomCount_;
  if (WantTyped) {
    // Typing looks at the element codes as read, so all types are worked out
    // before any is written back.
    Types_.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int f = 1; f <= n; ++f) {
      const std::int32_t* row = &Bonds_[Index(f, 0)];
      int type = row[f];
      if (row[f] == 6) {
        int doubles = 0;
        for (int j = 1; j <= n; ++j) {
          if (j == f || row[j] == 0)
            continue;
          const int b = row[j] & 0xFF;
          const int neighbour = Bonds_[Index(j, j)];
          if (b == 2 || b == 6) {
            type = kTypeDouble;
            ++doubles;
            if (neighbour == 8)
              type = kTypeCarbonyl;
            if (doubles == 2) {
              type = kTypeAllene;
              break;
            }
          } else if (b == 3 || b == 7) {
            type = kTypeTriple;
            if (neighbour == 7)
              type = kTypeNitrile;
            break;
          } else if (b == 4) {
            type = kTypeAromatic;
            break;
          }
        }
      } else if (row[f] == 7) {
        for (int j = 1; j <= n; ++j) {
          if (j == f || row[j] == 0)
            continue;
          const int b = row[j] & 0xFF;
          if (b == 2 || b == 6) {
            type = kTypeImine;
            if (Bonds_[Index(j, j)] == 7)
              type = kTypeAzo;
            break;
          }
          if (b == 4) {
            type = kTypeImine;
            break;
          }
        }
      }
      Types_[static_cast<std::size_t>(f)] = type;
    }
    for (int f = 1; f <= n; ++f)
      Bonds_[Index(f, f)] = Types_[static_cast<std::size_t>(f)];
  }

  for (int f = 1; f <= n; ++f) {
    if (MarkedOnly && AtomMark_[static_cast<std::size_t>(f)] != kMarked)
      continue;
    const std::int32_t* row = &Bonds_[Index(f, 0)];
    const int centre = row[f] & 0xFF;
    Neighbours_.clear();
    BondsOnly_.clear();
    for (int j = 1; j <= n; ++j) {
      if (j == f || row[j] == 0)
        continue;
      const int bond = row[j] & 0xFF;
      const int code = Bonds_[Index(j, j)] & 0xFF;
      Neighbours_.push_back(static_cast<std::uint16_t>((code << 8) | bond));
      BondsOnly_.push_back(static_cast<std::uint8_t>(bond));
    }
    // By neighbour code, then bond code; the bonds-only copy on its own.
    std::sort(Neighbours_.begin(), Neighbours_.end());
    std::sort(BondsOnly_.begin(), BondsOnly_.end());

    auto writeAtoms = [&](FragmentList& out) {
      out.Append(ElementSymbol(centre));
      out.Append('(');
      for (std::uint16_t nb : Neighbours_) {
        out.Append(ElementSymbol(nb >> 8));
        out.Append('\'');
      }
      out.Append(')');
      out.Close();
    };
    if (WantAtoms)
      writeAtoms(AtomsOut);
    if (WantTyped)
      writeAtoms(AtomsOut);
    if (WantBonds) {
      BondsOut.Append(ElementSymbol(centre));
      BondsOut.Append('(');
      for (std::uint8_t b : BondsOnly_) {
        BondsOut.Append(BondSymbol(b));
        BondsOut.Append('\'');
      }
      BondsOut.Append(')');
      BondsOut.Close();
    }
    if (WantBoth) {
      BothOut.Append(ElementSymbol(centre));
      BothOut.Append('(');
      for (std::uint16_t nb : Neighbours_) {
        BothOut.Append(BondSymbol(nb & 0xFF));
        BothOut.Append(ElementSymbol(nb >> 8));
        BothOut.Append('\'');
      }
      BothOut.Append(')');
      BothOut.Close();
    }
  }
}

}  // namespace korvane
