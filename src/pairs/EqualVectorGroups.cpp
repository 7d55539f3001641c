/*
 * Gathers rows with equal cells into groups through a hash table with linear probing, where a slot
 * holds a group's index plus one and 0 means empty.
 */
#include "pairs/EqualVectorGroups.h"

namespace korvane {

namespace {

std::uint64_t HashOfCells(const CountVectorRow& r) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ r.cells.size();
  for (const auto& [column, count] : r.cells) {
    h ^= column + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2) + static_cast<std::uint32_t>(count);
    h = (h ^ (h >> 29)) * 0xc4ceb9fe1a85ec53ull;
  }
  return h ^ (h >> 32);
}

}  // namespace

void EqualVectorGroups::Add(const std::vector<const CountVectorRow*>& rows, std::int32_t i) {
  const CountVectorRow& r = *rows[static_cast<std::size_t>(i)];
  const std::uint64_t h = HashOfCells(r);
  // The mask needs a power of two as slot count, and the probe ends only at an empty slot or an
  // equal group.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(h) & mask;; at = (at + 1) & mask) {
    const std::int32_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] = static_cast<std::int32_t>(members_.size()) + 1;
      slotHash_[at] = h;
      members_.push_back({i});
      return;
    }
    std::vector<std::int32_t>& group = members_[static_cast<std::size_t>(slot - 1)];
    // The hash only spares cell comparisons: the cells decide, so rows with colliding hashes stay
    // in separate groups.
    if (slotHash_[at] == h && rows[static_cast<std::size_t>(group.front())]->cells == r.cells) {
      group.push_back(i);
      return;
    }
  }
}

}  // namespace korvane
