#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Exact text -> 32-bit value, open addressing over one character arena.
//
// The fragment files repeat a few ten thousand distinct names a few million
// times. The string hash that decides the column order must see each name,
// but its answer for a text it has already answered changes only in rare
// cases (see FragmentNameCollector), so the run remembers the answers here,
// keyed by the exact characters, where a lookup is one probe in a flat table.
// Texts of up to 16 characters (most fragment names) sit in the slot itself,
// so a lookup usually touches one cache line.
class NameIndex {
 public:
  explicit NameIndex(std::size_t expected = 0) {
    std::size_t slots = kInitialSlots;
    while (slots * 3 < expected * 4)
      slots *= 2;
    Slots_.assign(slots, Slot{});
  }

  // The value stored for text, or null.
  std::int32_t* Find(std::string_view text) {
    const std::uint64_t hash = Hash(text);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = Slots_[i];
      if (slot.Length == kEmpty)
        return nullptr;
      if (Matches(slot, hash, text))
        return &slot.Value;
    }
  }

  // Adds text with value when it is not there yet. Returns the stored value
  // (valid until the next Insert) and whether text was new.
  std::pair<std::int32_t*, bool> Insert(std::string_view text, std::int32_t value) {
    return InsertHashed(Hash(text), text, value);
  }
  // Insert with hash = Hash(text) worked out beforehand (on another thread,
  // say).
  std::pair<std::int32_t*, bool> InsertHashed(std::uint64_t hash, std::string_view text,
                                              std::int32_t value) {
    if ((Count_ + 1) * 4 > Slots_.size() * 3)
      Grow();
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = Slots_[i];
      if (slot.Length == kEmpty) {
        slot.Hash = hash;
        slot.Length = static_cast<std::uint32_t>(text.size());
        slot.Value = value;
        if (text.size() <= kInline) {
          std::memcpy(slot.Text, text.data(), text.size());
        } else {
          const std::size_t offset = Chars_.size();
          std::memcpy(slot.Text, &offset, sizeof offset);
          Chars_.append(text);
        }
        ++Count_;
        return {&slot.Value, true};
      }
      if (Matches(slot, hash, text))
        return {&slot.Value, false};
    }
  }

  std::size_t Count() const { return Count_; }

  // Starts loading the slot a lookup of `hash` looks at first, for callers
  // that know their next texts while they look up the current one.
  void Prefetch(std::uint64_t hash) const { __builtin_prefetch(&Slots_[hash & Mask()]); }

  static std::uint64_t Hash(std::string_view text) {
    // Eight characters at a time, then a final mix so that the low bits used
    // for the slot depend on every character.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * kMultiplier;
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      h = (h ^ word) * kMultiplier;
      h ^= h >> 29;
    }
    // The last 1 to 7 characters in at most two loads instead of a loop of
    // single ones; the length, mixed in first, tells the overlaps apart.
    if (left >= 4) {
      std::uint32_t low, high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + left - 4, 4);
      h = (h ^ (static_cast<std::uint64_t>(high) << 32 | low)) * kMultiplier;
    } else if (left > 0) {
      const auto byte = [&](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
      };
      h = (h ^ (byte(0) << 16 | byte(left / 2) << 8 | byte(left - 1))) * kMultiplier;
    }
    h ^= h >> 32;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
  }

  // Whether n <= 16 characters at a and at b are the same: two overlapping
  // loads per side instead of a library call, which the lookups of a run
  // make tens of millions of times.
  static bool SameShortText(const char* a, const char* b, std::size_t n) {
    if (n >= 8)
      return SameEnds<std::uint64_t>(a, b, n);
    if (n >= 4)
      return SameEnds<std::uint32_t>(a, b, n);
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i])
        return false;
    }
    return true;
  }
  // The first and the last word of n >= sizeof(Word) characters; up to two
  // words' worth, they cover all of them.
  template <class Word>
  static bool SameEnds(const char* a, const char* b, std::size_t n) {
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }

 private:
  static constexpr std::size_t kInitialSlots = 1024;
  static constexpr std::size_t kInline = 16;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  struct Slot {
    std::uint64_t Hash = 0;
    std::uint32_t Length = kEmpty;
    std::int32_t Value = 0;
    char Text[kInline] = {};  // the text, or the arena offset of a longer one
  };

  bool Matches(const Slot& slot, std::uint64_t hash, std::string_view text) const {
    if (slot.Hash != hash || slot.Length != text.size())
      return false;
    if (text.size() <= kInline)
      return SameShortText(slot.Text, text.data(), text.size());
    std::size_t offset;
    std::memcpy(&offset, slot.Text, sizeof offset);
    return std::memcmp(Chars_.data() + offset, text.data(), text.size()) == 0;
  }

  std::size_t Mask() const { return Slots_.size() - 1; }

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
