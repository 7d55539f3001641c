#include "fragments/FragmentBlockCache.h"

#include <algorithm>
#include <cstring>

#include "fragments/NameIndex.h"

namespace korvane {

namespace {

constexpr std::size_t kInitialSlots = 1024;

}  // namespace

FragmentBlockCache::FragmentBlockCache(std::size_t byteLimit)
    : ByteLimit_(byteLimit), Slots_(kInitialSlots, 0) {}

std::uint64_t FragmentBlockCache::HashOf(std::span<const std::int32_t> key) {
  return NameIndex::Hash(
      std::string_view(reinterpret_cast<const char*>(key.data()), key.size_bytes()));
}

std::size_t FragmentBlockCache::SlotOf(std::uint64_t hash,
                                       std::span<const std::int32_t> key) const {
  const std::size_t mask = Slots_.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t slot = Slots_[s];
    if (slot == 0)
      return s;
    const Entry& e = Entries_[slot - 1];
    if (e.Hash == hash && e.KeyLength == key.size() &&
        std::memcmp(Keys_.data() + e.Key, key.data(), key.size_bytes()) == 0) {
      return s;
    }
  }
}

bool FragmentBlockCache::Find(std::uint64_t hash, std::span<const std::int32_t> key,
                              std::string& block, std::vector<Line>& lines) {
  if (Stopped())
    return false;
  std::lock_guard<std::mutex> lock(Mutex_);
  if (Entries_.empty())
    return false;
  const std::uint32_t slot = Slots_[SlotOf(hash, key)];
  if (slot == 0)
    return false;
  const Entry& e = Entries_[slot - 1];
  block.assign(Chars_, e.Block, e.BlockLength);
  lines.assign(Lines_.begin() + static_cast<std::ptrdiff_t>(e.Lines),
               Lines_.begin() + static_cast<std::ptrdiff_t>(e.Lines + e.LineCount));
  ++Copies_;
  return true;
}

void FragmentBlockCache::Keep(std::uint64_t hash, std::span<const std::int32_t> key,
                              std::string_view block, std::span<const Line> lines) {
  if (Stopped())
    return;
  std::lock_guard<std::mutex> lock(Mutex_);
  if (Full_)
    return;
  const std::size_t added = key.size_bytes() + block.size() + lines.size_bytes() + sizeof(Entry) +
                            2 * sizeof(std::uint32_t);
  if (Bytes() + added > ByteLimit_) {
    Full_ = true;
    // Fewer copies than blocks kept: the structures hardly repeat.
    if (Copies_ < Entries_.size()) {
      Stopped_ = true;
      Slots_ = {};
      Entries_ = {};
      Keys_ = {};
      Chars_ = {};
      Lines_ = {};
    }
    return;
  }
  std::size_t s = SlotOf(hash, key);
  if (Slots_[s] != 0)
    return;  // another thread made the same block meanwhile
  Entries_.push_back(
      {hash, Keys_.size(), key.size(), Chars_.size(), block.size(), Lines_.size(), lines.size()});
  Keys_.insert(Keys_.end(), key.begin(), key.end());
  Chars_.append(block);
  Lines_.insert(Lines_.end(), lines.begin(), lines.end());
  Slots_[s] = static_cast<std::uint32_t>(Entries_.size());
  if (Entries_.size() * 2 > Slots_.size())
    Grow();
}

void FragmentBlockCache::Grow() {
  std::vector<std::uint32_t> slots(Slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < Entries_.size(); ++i) {
    std::size_t s = Entries_[i].Hash & mask;
    while (slots[s] != 0)
      s = (s + 1) & mask;
    slots[s] = static_cast<std::uint32_t>(i + 1);
  }
  Slots_.swap(slots);
}

std::size_t FragmentBlockCache::Bytes() const {
  return Keys_.size() * sizeof(std::int32_t) + Chars_.size() + Lines_.size() * sizeof(Line) +
         Entries_.size() * sizeof(Entry) + Slots_.size() * sizeof(std::uint32_t);
}

std::size_t FragmentBlockCache::BlockCount() const {
  std::lock_guard<std::mutex> lock(Mutex_);
  return Entries_.size();
}

}  // namespace korvane
