#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The blocks of the fragment-list file made so far, by the molecule they were
// made from (TFragment::GraphKey). Sets that hold one structure many times,
// each copy with its own coordinates, title and data items, make its block
// once and share it afterwards. The threads that make blocks share one cache.
//
// Only molecules met a second time are kept, so a set of distinct structures
// costs a table of their hashes (1 MB). The memory of the blocks is bounded
// (byteLimit): when the cache is full it keeps what it has if the
// copies so far paid for it, and otherwise lets all of it go and stops
// keeping blocks (a set of distinct structures would only fill it).
class FragmentBlockCache {
 public:
  // One distinct line of a block: where it is, its NameIndex hash and how
  // many times the block has it, in the order first met.
  struct Line {
    std::uint64_t Hash;
    std::uint32_t Offset;
    std::uint32_t Length;
    std::int32_t Count;
  };
  // A block as the fragment-list file has it, and its distinct lines.
  struct Block {
    std::string Text;
    std::vector<Line> Lines;
  };

  static constexpr std::size_t kDefaultByteLimit = std::size_t{48} << 20;

  explicit FragmentBlockCache(std::size_t byteLimit = kDefaultByteLimit);

  static std::uint64_t HashOf(std::span<const std::int32_t> key);

  // The block kept for key (hash = HashOf(key)), or null. A block handed out
  // never changes and outlives the cache as long as it is held.
  std::shared_ptr<const Block> Find(std::uint64_t hash, std::span<const std::int32_t> key);

  // Keeps a copy of a block made from the molecule of key when the molecule
  // was offered before (a molecule met once is not worth the copy), unless
  // the cache holds its block already, is full or has stopped keeping.
  void Keep(std::uint64_t hash, std::span<const std::int32_t> key, std::string_view text,
            std::span<const Line> lines);

  std::size_t BlockCount() const;
  bool Stopped() const { return Stopped_.load(std::memory_order_relaxed); }

 private:
  struct Entry {
    std::uint64_t Hash;
    std::size_t Key, KeyLength;
    std::shared_ptr<const Block> Kept;
  };

  // The slot of key's entry, or of the empty slot where it would go.
  std::size_t SlotOf(std::uint64_t hash, std::span<const std::int32_t> key) const;
  void Grow();
  void Stop();

  const std::size_t ByteLimit_;
  mutable std::mutex Mutex_;
  std::atomic<bool> Stopped_{false};
  std::atomic<bool> Full_{false};
  std::size_t Bytes_ = 0;
  std::size_t Copies_ = 0;
  std::vector<std::uint32_t> Slots_;  // entry number + 1, 0 for an empty slot
  // The molecules offered once, by hash: a slot holds the high half of the
  // last hash that fell into it (never 0), so a later molecule may push one
  // out, which only costs it its copy.
  std::vector<std::uint32_t> Offered_;
  std::vector<Entry> Entries_;
  std::vector<std::int32_t> Keys_;
};

}  // namespace korvane
