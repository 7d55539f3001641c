#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvane {

// The texts fragments are written with: the symbol of each atom code
// (elements by atomic number, then the atom-type labels of the typed
// atom-centred fragments) and of each bond code, and the lookup that turns an
// atom line's symbol back into its code. The tables never change, so they are
// constants shared by every reader and generator.
class FragmentSymbols {
 public:
  static constexpr int kSlotCount = 117;      // element symbols and type labels
  static constexpr int kBondCodeCount = 100;  // bond symbols 1..100

  // Symbol of an atom code 1..117 or a bond code 0..100; empty outside.
  static constexpr std::string_view Element(int code) {
    return code < 1 || code > kSlotCount ? std::string_view() : kElements[code];
  }
  static constexpr std::string_view Bond(int code) {
    return code < 0 || code > kBondCodeCount ? std::string_view() : kBonds[code];
  }

  // First slot 1..117 whose symbol is exactly this text (case and length
  // included), 0 for none.
  static int Find(std::string_view symbol);

  // Query and pseudo atoms (any atom "A", "Q", "*", R groups, atom lists
  // "L", ...), which toolkits read: each kind has a code of its own after
  // the slots, so that it is never taken for a real atom. Only blocks that
  // a matching level wrote are read with them; the records as written keep
  // refusing them.
  static constexpr int kFirstQueryCode = 118;
  static constexpr std::array<std::string_view, 12> kQuerySymbols = {
      "A", "AH", "Q", "QH", "X", "XH", "M", "MH", "*", "R", "R#", "L"};
  // The code of a query symbol, 0 for none.
  static int FindQuery(std::string_view symbol) {
    for (std::size_t k = 0; k < kQuerySymbols.size(); ++k) {
      if (kQuerySymbols[k] == symbol)
        return kFirstQueryCode + static_cast<int>(k);
    }
    return 0;
  }
  // The symbol of an atom code, a query code included.
  static constexpr std::string_view AnySymbol(int code) {
    if (code >= kFirstQueryCode && code < kFirstQueryCode + static_cast<int>(kQuerySymbols.size()))
      return kQuerySymbols[static_cast<std::size_t>(code - kFirstQueryCode)];
    return Element(code);
  }

  // A symbol of at most two characters, padded with zeros, so that a writer
  // can copy two characters and advance by Length.
  struct ShortText {
    char Text[2];
    std::uint8_t Length;
  };
  // Tables of 256, indexed by the low 8 bits of a code as the generators use
  // codes.
  static const ShortText* ElementTexts() { return kElementTexts.data(); }
  static const ShortText* BondTexts() { return kBondTexts.data(); }

 private:
  // Slot k holds the symbol of atom code k.
  static constexpr std::array<std::string_view, kSlotCount + 1> kElements = {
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
  // Code k holds the symbol of bond code k; the codes not listed have none.
  static constexpr std::array<std::string_view, kBondCodeCount + 1> kBonds = {
      "",  "-", "=", "+", "*", ".", ":", "\"", "~", "&",  // 0-9
      "0", "",  "2", "4", "",  "",  "",  "",   "5", "",   // 10-19
      "",  "6", "",  "3", "",  "",  "",  "",   "7", "",   // 20-29
      "",  "9", "8", "",  "",  "",  "",  "",   "",  "",   // 30-39
      "",  "",  "",  "",  "",  "",  "",  "",   "",  "",   // 40-49
      "",  "",  "",  "",  "",  "",  "",  "",   "",  "",   // 50-59
      "",  "",  "",  "",  "",  "",  "",  "",   "",  "",   // 60-69
      "",  "",  "",  "",  "",  "",  "",  "",   "",  "",   // 70-79
      "",  "1", "",  "",  "",  "",  "",  "",   "",  "",   // 80-89
      "",  "",  "",  "",  "",  "",  "",  "",   "",  "",   // 90-99
      "",                                                 // 100
  };
  static_assert(kElements[6] == "C" && kElements[17] == "Cl" && kElements[103] == "Lr" &&
                kElements[111] == "NA");
  static_assert(kBonds[7] == "\"" && kBonds[10] == "0" && kBonds[32] == "8" && kBonds[81] == "1");

  static const std::array<ShortText, 256> kElementTexts;
  static const std::array<ShortText, 256> kBondTexts;
};

}  // namespace korvane
