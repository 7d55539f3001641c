#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Exact text -> 32-bit value, open addressing over one character arena.
//
// The fragment files repeat a few ten thousand distinct names a few million
// times. The string hash that decides the column order must see each name,
// but asking it again for a text it has already answered gives the same
// answer (nothing is ever removed), so the run remembers the answers here,
// keyed by the exact characters, where a lookup is one probe in a flat table.
class NameIndex {
 public:
  NameIndex() { Slots_.assign(kInitialSlots, Slot{}); }

  // The value stored for text, or null.
  std::int32_t* Find(std::string_view text) {
    const std::uint64_t hash = Hash(text);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = Slots_[i];
      if (slot.Length == kEmpty)
        return nullptr;
      if (slot.Hash == hash && Text(slot) == text)
        return &slot.Value;
    }
  }

  // Adds text with value when it is not there yet. Returns the stored value
  // (valid until the next Insert) and whether text was new.
  std::pair<std::int32_t*, bool> Insert(std::string_view text, std::int32_t value) {
    if ((Count_ + 1) * 4 > Slots_.size() * 3)
      Grow();
    const std::uint64_t hash = Hash(text);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = Slots_[i];
      if (slot.Length == kEmpty) {
        slot.Hash = hash;
        slot.Offset = Chars_.size();
        slot.Length = static_cast<std::uint32_t>(text.size());
        slot.Value = value;
        Chars_.append(text);
        ++Count_;
        return {&slot.Value, true};
      }
      if (slot.Hash == hash && Text(slot) == text)
        return {&slot.Value, false};
    }
  }

  std::size_t Count() const { return Count_; }

 private:
  static constexpr std::size_t kInitialSlots = 1024;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  struct Slot {
    std::uint64_t Hash = 0;
    std::size_t Offset = 0;
    std::uint32_t Length = kEmpty;
    std::int32_t Value = 0;
  };

  static std::uint64_t Hash(std::string_view text) {
    // FNV-1a, then a final mix so that the low bits used for the slot depend
    // on every character.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text)
      h = (h ^ c) * 1099511628211ull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
  }
  std::size_t Mask() const { return Slots_.size() - 1; }
  std::string_view Text(const Slot& slot) const {
    return std::string_view(Chars_).substr(slot.Offset, slot.Length);
  }
  void Grow() {
    std::vector<Slot> old(Slots_.size() * 2, Slot{});
    old.swap(Slots_);
    for (const Slot& slot : old) {
      if (slot.Length == kEmpty)
        continue;
      std::size_t i = slot.Hash & Mask();
      while (Slots_[i].Length != kEmpty)
        i = (i + 1) & Mask();
      Slots_[i] = slot;
    }
  }

  std::vector<Slot> Slots_;
  std::string Chars_;
  std::size_t Count_ = 0;
};

}  // namespace korvane
