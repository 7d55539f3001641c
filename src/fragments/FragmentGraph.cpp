// The molecular graph of one record: its reader (V2000 lines and V3000
// CTAB entries) and the shortest paths the sequences follow.
#include "fragments/FragmentGraph.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "fragments/FragmentSymbols.h"
#include "fragments/TFragmentException.h"
#include "sdf/ECtabError.h"

namespace korvane {

namespace {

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

const std::string kFileErrorText = "File error () unexpected end of file";

}  // namespace

void FragmentGraph::Reset() {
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

std::string_view FragmentGraph::ElementSymbol(int code) const {
  return TablesReady_ ? FragmentSymbols::AnySymbol(code) : std::string_view();
}

std::string_view FragmentGraph::BondSymbol(int code) const {
  return TablesReady_ ? FragmentSymbols::Bond(code) : std::string_view();
}

void FragmentGraph::ThrowFileError(int lineIndex, const std::string& reason) const {
  throw TFragmentException(kFileErrorText, lineIndex, reason);
}

namespace {

// The bond codes the symbol table defines, 0 (blank) to 100. A larger code
// would reach the generators, which read a bond's low 8 bits, as another
// code (257 as a single bond), making two different records duplicates; so
// it is refused as an unknown atom is. Every accepted code fits those 8 bits
// unchanged, the query codes (5 to 8) included.
bool IsBondCode(std::int32_t code) {
  return code >= 0 && code <= FragmentSymbols::kBondCodeCount;
}

}  // namespace

void FragmentGraph::ReportLineError(int Mode, int LineNumber, std::string_view Context,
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

void FragmentGraph::Read(std::span<const std::string> MolLines) {
  InitTables();
  GraphKey_.clear();
  if (MolLines.size() < 4)
    return;
  if (V3000Ctab::IsV3000(MolLines))
    ReadV3000(MolLines);
  else
    ReadV2000(MolLines);
}

void FragmentGraph::ReadV2000(std::span<const std::string> MolLines) {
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
    int code = FragmentSymbols::Find(symbol);
    if (code == 0 && QueryAtoms_)
      code = FragmentSymbols::FindQuery(symbol);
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
    if (!IsBondCode(*type)) {
      ReportLineError(1, LinesRead_, context,
                      "bond " + std::to_string(b + 1) + ": '" + std::string(Field(line, 7, 9)) +
                          "' in columns 7-9 is not a bond type (0 to " +
                          std::to_string(FragmentSymbols::kBondCodeCount) + ")");
    }
    StoreBond(*a1, *a2, *type);
  }
  CloseGraphKey();
  FailingLineIndex_ = -1;
}

void FragmentGraph::SizeGraph(int n) {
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

void FragmentGraph::StoreBond(int i, int k, std::int32_t type) {
  Bonds_[Index(i, k)] = type;
  Bonds_[Index(k, i)] = type;
  Dist_[Index(i, k)] = 1;
  Dist_[Index(k, i)] = 1;
  NextAtom_[Index(i, k)] = static_cast<std::int16_t>(k);
  NextAtom_[Index(k, i)] = static_cast<std::int16_t>(i);
  GraphKey_.insert(GraphKey_.end(), {i, k, type});
}

void FragmentGraph::CloseGraphKey() {
  for (int j = 1; j <= AtomCount_; ++j) {
    GraphKey_.push_back(Bonds_[Index(j, j)]);
    GraphKey_.push_back(AtomMark_[static_cast<std::size_t>(j)]);
  }
}

void FragmentGraph::ReadV3000(std::span<const std::string> MolLines) {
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
  for (std::size_t j = 1; j <= n; ++j) {
    const V3000Ctab::Atom& atom = Ctab_.Atoms[j - 1];
    FailingLineIndex_ = atom.LineIndex;
    ++LinesRead_;
    AtomMark_[j] = atom.Parity;
    int code = FragmentSymbols::Find(std::string_view(atom.Symbol).substr(0, 2));
    if (code == 0 && QueryAtoms_)
      code = FragmentSymbols::FindQuery(atom.Symbol);
    if (code == 0) {
      const std::string_view line = MolLines[static_cast<std::size_t>(atom.LineIndex)];
      ReportLineError(
          1, LinesRead_, line.substr(0, 32),
          "atom " + std::to_string(j) + ": '" + atom.Symbol + "' is not an element symbol");
    }
    Bonds_[Index(static_cast<int>(j), static_cast<int>(j))] = code;
  }
  // The reader has checked that each bond joins two different atoms.
  std::size_t bondNumber = 0;
  for (const V3000Ctab::Bond& bond : Ctab_.Bonds) {
    ++LinesRead_;
    ++bondNumber;
    if (!IsBondCode(bond.Type)) {
      FailingLineIndex_ = bond.LineIndex;
      const std::string_view line = MolLines[static_cast<std::size_t>(bond.LineIndex)];
      ReportLineError(1, LinesRead_, line.substr(0, 32),
                      "bond " + std::to_string(bondNumber) + ": type " +
                          std::to_string(bond.Type) + " is not a bond type (0 to " +
                          std::to_string(FragmentSymbols::kBondCodeCount) + ")");
    }
    StoreBond(bond.Atom1, bond.Atom2, bond.Type);
  }
  CloseGraphKey();
  FailingLineIndex_ = -1;
}

void FragmentGraph::CompleteShortestPaths() {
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

}  // namespace korvane
