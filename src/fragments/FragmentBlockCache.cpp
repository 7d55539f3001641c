/*
 * Stores finished blocks in an open-addressing hash table whose slots hold entry numbers, while
 * the entries point into one common array of key integers. A maker hashes its molecule's key once,
 * asks Find, and after a miss offers the new block to Keep, which stores it from the second offer
 * on. Once threads share the cache, the tables are read and changed under one mutex. Reaching the
 * byte limit ends storing, and may end lookups as well.
 */
#include "fragments/FragmentBlockCache.h"

#include <malloc.h>

#include <cstring>

#include "fragments/NameIndex.h"

namespace korvane {

namespace {

constexpr std::size_t kInitialSlots = 1024;
// Both sizes must be powers of two, since slots are picked by masking the hash. This table takes
// 262144 * 4 bytes, which Bytes_ does not count.
constexpr std::size_t kOfferedSlots = std::size_t{1} << 18;

}  // namespace

FragmentBlockCache::FragmentBlockCache(std::size_t byteLimit)
    : ByteLimit_(byteLimit), Slots_(kInitialSlots, 0) {
  Bytes_ = Slots_.size() * sizeof(std::uint32_t);
}

std::uint64_t FragmentBlockCache::HashOf(std::span<const std::int32_t> key) {
  return NameIndex::Hash(
      std::string_view(reinterpret_cast<const char*>(key.data()), key.size_bytes()));
}

std::size_t FragmentBlockCache::SlotOf(std::uint64_t hash,
                                       std::span<const std::int32_t> key) const {
  const std::size_t mask = Slots_.size() - 1;
  // The probe ends because Keep grows the table once more than half its slots are taken, so an
  // empty one remains.
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t slot = Slots_[s];
    if (slot == 0)
      return s;
    const Entry& e = Entries_[slot - 1];
    // The whole key is compared, so two molecules with equal hashes never get each other's block.
    // The length test comes first to keep memcmp inside both keys.
    if (e.Hash == hash && e.KeyLength == key.size() &&
        std::memcmp(Keys_.data() + e.Key, key.data(), key.size_bytes()) == 0) {
      return s;
    }
  }
}

std::shared_ptr<const FragmentBlockCache::Block> FragmentBlockCache::Find(
    std::uint64_t hash, std::span<const std::int32_t> key) {
  if (Stopped())
    return nullptr;
  std::lock_guard<std::mutex> lock(Mutex_);
  // Another thread may have run Stop since the check above. Slots_ is then empty and must not be
  // probed.
  if (Entries_.empty())
    return nullptr;
  const std::uint32_t slot = Slots_[SlotOf(hash, key)];
  if (slot == 0)
    return nullptr;
  ++Copies_;
  return Entries_[slot - 1].Kept;
}

void FragmentBlockCache::Keep(std::uint64_t hash, std::span<const std::int32_t> key,
                              std::string_view text, std::span<const Line> lines) {
  if (Full_.load(std::memory_order_relaxed))
    return;
  {
    std::lock_guard<std::mutex> lock(Mutex_);
    if (Full_)
      return;
    if (Offered_.empty())
      Offered_.assign(kOfferedSlots, 0);
    std::uint32_t& offered = Offered_[hash & (kOfferedSlots - 1)];
    // The low 18 bits choose the slot and the high half is the tag. Setting its lowest bit keeps
    // it from equalling an empty slot's 0; halves 6 and 7 both become 7, which at worst keeps a
    // block one offer early.
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32) | 1u;
    if (offered != tag) {
      offered = tag;
      return;
    }
  }
  // The copy is made outside the lock.
  auto block = std::make_shared<Block>(Block{std::string(text), {lines.begin(), lines.end()}});
  const std::size_t added = key.size_bytes() + text.size() + lines.size_bytes() + sizeof(Block) +
                            sizeof(Entry) + 2 * sizeof(std::uint32_t);
  std::lock_guard<std::mutex> lock(Mutex_);
  // The lock was released for the copy, so the cache may have filled or stopped meanwhile.
  if (Full_)
    return;
  if (Bytes_ + added > ByteLimit_) {
    Full_ = true;
    // Fewer copies than blocks kept: the structures hardly repeat.
    if (Copies_ < Entries_.size())
      Stop();
    return;
  }
  const std::size_t s = SlotOf(hash, key);
  if (Slots_[s] != 0)
    return;  // another thread made the same block meanwhile
  // The entry records the size of Keys_ as its key's offset, so it must be added before the key
  // is.
  Entries_.push_back({hash, Keys_.size(), key.size(), std::move(block)});
  Keys_.insert(Keys_.end(), key.begin(), key.end());
  Slots_[s] = static_cast<std::uint32_t>(Entries_.size());
  Bytes_ += added;
  // With 1024 slots, the 513th entry doubles the table.
  if (Entries_.size() * 2 > Slots_.size())
    Grow();
}

// Runs with Mutex_ already held by Keep, as Grow does; neither may lock it again.
void FragmentBlockCache::Stop() {
  // Blocks handed out stay with their holders.
  Full_ = true;
  Stopped_ = true;
  Slots_ = {};
  Entries_ = {};
  Keys_ = {};
  Offered_ = {};
  // The blocks are many small pieces amid the heap: give their pages back,
  // or the rest of the run would carry them.
  malloc_trim(0);
}

void FragmentBlockCache::Grow() {
  std::vector<std::uint32_t> slots(Slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < Entries_.size(); ++i) {
    std::size_t s = Entries_[i].Hash & mask;
    // The entries' keys are distinct, so any empty slot will do and no keys are compared.
    while (slots[s] != 0)
      s = (s + 1) & mask;
    slots[s] = static_cast<std::uint32_t>(i + 1);
  }
  Bytes_ += (slots.size() - Slots_.size()) * sizeof(std::uint32_t);
  Slots_.swap(slots);
}

std::size_t FragmentBlockCache::BlockCount() const {
  std::lock_guard<std::mutex> lock(Mutex_);
  return Entries_.size();
}

}  // namespace korvane
