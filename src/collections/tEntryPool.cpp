/*
 * Hands out slots from the free list first, then from the unused rest of the newest block, and
 * allocates a new block only when both are exhausted.
 */
#include "collections/tEntryPool.h"

#include <algorithm>

namespace korvane {

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kMaxBlockSlots = 16384;
}  // namespace

// Rounds up to a multiple of kAlign so that every slot in a block is aligned: with kAlign 16, 40
// bytes become 48.
tEntryPool::tEntryPool(std::size_t slotSize)
    : slotSize_((std::max(slotSize, sizeof(FreeSlot)) + kAlign - 1) / kAlign * kAlign) {}

void* tEntryPool::Allocate() {
  if (free_ != nullptr) {
    FreeSlot* slot = free_;
    free_ = slot->next;
    return slot;
  }
  // Also true at the start, when both pointers are null.
  if (cursor_ == end_) {
    // Blocks grow geometrically so small tables stay small and big ones need
    // few blocks.
    const std::size_t bytes = nextBlockSlots_ * slotSize_;
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    cursor_ = blocks_.back().get();
    end_ = cursor_ + bytes;
    nextBlockSlots_ = std::min(nextBlockSlots_ * 2, kMaxBlockSlots);
  }
  void* slot = cursor_;
  cursor_ += slotSize_;
  return slot;
}

// The link overwrites the slot's first bytes, so the object there must already be destroyed.
void tEntryPool::Free(void* slot) {
  auto* f = static_cast<FreeSlot*>(slot);
  f->next = free_;
  free_ = f;
}

}  // namespace korvane
