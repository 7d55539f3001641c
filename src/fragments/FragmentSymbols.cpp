// The symbol tables' lookup and their two-character copies for writers.
#include "fragments/FragmentSymbols.h"

namespace korvane {

namespace {

// The lookup runs for every atom of every record, so it is a table instead of
// a walk over the 117 slots: entry Key(text) holds the first slot whose
// symbol is that text of 0 to 2 characters, 0 for none.
constexpr std::size_t Key(std::string_view s) {
  if (s.empty())
    return 0;
  const auto c0 = static_cast<unsigned char>(s[0]);
  if (s.size() == 1)
    return 1 + c0;
  return 257 + c0 * 256u + static_cast<unsigned char>(s[1]);
}

constexpr std::array<std::uint8_t, 1 + 256 + 65536> MakeSymbolIndex() {
  std::array<std::uint8_t, 1 + 256 + 65536> slots{};
  for (int slot = FragmentSymbols::kSlotCount; slot >= 1; --slot)
    slots[Key(FragmentSymbols::Element(slot))] = static_cast<std::uint8_t>(slot);
  return slots;
}
constexpr auto kSymbolIndex = MakeSymbolIndex();

template <class SymbolOf>
constexpr std::array<FragmentSymbols::ShortText, 256> MakeTexts(SymbolOf symbolOf) {
  std::array<FragmentSymbols::ShortText, 256> texts{};
  for (int code = 0; code < 256; ++code) {
    const std::string_view symbol = symbolOf(code);
    FragmentSymbols::ShortText& t = texts[static_cast<std::size_t>(code)];
    t = {{0, 0}, static_cast<std::uint8_t>(symbol.size())};
    for (std::size_t c = 0; c < symbol.size(); ++c)
      t.Text[c] = symbol[c];
  }
  return texts;
}

}  // namespace

constinit const std::array<FragmentSymbols::ShortText, 256> FragmentSymbols::kElementTexts =
    MakeTexts([](int code) { return FragmentSymbols::AnySymbol(code); });
constinit const std::array<FragmentSymbols::ShortText, 256> FragmentSymbols::kBondTexts =
    MakeTexts([](int code) { return FragmentSymbols::Bond(code); });

int FragmentSymbols::Find(std::string_view symbol) {
  return symbol.size() > 2 ? 0 : kSymbolIndex[Key(symbol)];
}

}  // namespace korvane
