// Shortest-path sequences (types 1-3) of a molecular graph.
#include "fragments/SequenceFragmentGenerator.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "fragments/FragmentSymbols.h"
#include "fragments/PairOrder.h"

namespace korvane {

namespace {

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

}  // namespace

bool SequenceFragmentGenerator::Generate(FragmentGraph& graph, const Forms& forms,
                                         std::uint8_t MinAtoms, std::uint8_t MaxAtoms,
                                         bool MarkedOnly) {
  const int n = graph.AtomCount();
  if (n > kMaxSequenceAtoms) {
    // Atom numbers and distances of the sequence tables are 8-bit.
    Messages_.Show(MessageSink::Kind::Warning, "",
                   "Too many atoms for sequence fragments: > " + std::to_string(kMaxSequenceAtoms));
    return false;
  }
  graph.CompleteShortestPaths();

  const int low = static_cast<int>(MinAtoms) - 1;
  const int high = static_cast<int>(MaxAtoms) - 1;
  Pairs_.clear();
  for (int i = 1; i <= n; ++i) {
    const std::int16_t* di = graph.DistRow(i);
    for (int j = 1; j < i; ++j) {
      const int d = di[j];
      if (d < low || d > high)
        continue;
      if (MarkedOnly && graph.AtomMark(i) != FragmentGraph::kMarked &&
          graph.AtomMark(j) != FragmentGraph::kMarked) {
        continue;
      }
      if (Pairs_.size() == static_cast<std::size_t>(kMaxPairs)) {
        Messages_.Show(MessageSink::Kind::Warning, "",
                       "Too many molecular fragments: > " + std::to_string(kMaxPairs));
        return false;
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
      x = graph.NextAtom(x, pair.Last);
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
      const std::int32_t* bonds = graph.BondRow(a);
      both[2 * k] = static_cast<std::uint8_t>(bonds[a]);
      if (k + 1 < atoms)
        both[2 * k + 1] = static_cast<std::uint8_t>(bonds[path[k + 1]]);
    }
    if (forms.Atoms || forms.Bonds) {
      std::uint8_t atomCodes[kMaxSequenceAtoms + 1];
      std::uint8_t bondCodes[kMaxSequenceAtoms + 1];
      for (int k = 0; k < atoms; ++k)
        atomCodes[k] = both[2 * k];
      for (int k = 0; k + 1 < atoms; ++k)
        bondCodes[k] = both[2 * k + 1];
      if (forms.Atoms)
        Write(*forms.Atoms, Form::Atoms, atomCodes, atoms);
      if (forms.Bonds)
        Write(*forms.Bonds, Form::Bonds, bondCodes, atoms - 1);
    }
    if (forms.Both)
      Write(*forms.Both, Form::Both, both, 2 * atoms - 1);
  }
  return true;
}

void SequenceFragmentGenerator::OrderPairsByDistance() {
  OrderLikeSelectionSort(
      Pairs_.size(), [this](std::size_t p) { return Pairs_[p].Distance; },
      [this](std::size_t a, std::size_t b) { std::swap(Pairs_[a], Pairs_[b]); }, Positions_);
}

void SequenceFragmentGenerator::Write(FragmentList& out, Form form, const std::uint8_t* codes,
                                      int count) {
  const bool reverse = ForwardKeyIsGreater(codes, count);
  auto codeAt = [&](int k) { return codes[reverse ? count - 1 - k : k]; };
  // Symbols are at most two characters: copy two, advance by the length.
  char text[2 * (2 * kMaxSequenceAtoms + 1) + 2];
  std::size_t length = 0;
  auto put = [&](const FragmentSymbols::ShortText& symbol) {
    text[length] = symbol.Text[0];
    text[length + 1] = symbol.Text[1];
    length += symbol.Length;
  };
  const FragmentSymbols::ShortText* elements = FragmentSymbols::ElementTexts();
  const FragmentSymbols::ShortText* bonds = FragmentSymbols::BondTexts();
  // One loop per form keeps the choice of table out of the loop.
  switch (form) {
    case Form::Atoms:
      for (int k = 0; k < count; ++k)
        put(elements[codeAt(k)]);
      break;
    case Form::Bonds:
      for (int k = 0; k < count; ++k)
        put(bonds[codeAt(k)]);
      break;
    case Form::Both:
      // Atom, bond, atom, ..., atom: an odd count, so atoms hold the even
      // places whichever way the codes are read.
      if (count > 0)
        put(elements[codeAt(0)]);
      for (int k = 1; k + 1 < count; k += 2) {
        put(bonds[codeAt(k)]);
        put(elements[codeAt(k + 1)]);
      }
      break;
  }
  out.Add(std::string_view(text, length));
}

}  // namespace korvane
