#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace korvane {

// Fixed-size slots carved from a few large blocks, for the entries of one
// table. A vocabulary of a million fragment names would otherwise cost a
// million separate allocations and, when the table goes, a million frees in
// chain order. Freed slots are reused; the blocks go with the pool. The pool
// only hands out memory: constructing and destroying objects in it is the
// caller's business.
class tEntryPool {
 public:
  explicit tEntryPool(std::size_t slotSize);
  tEntryPool(const tEntryPool&) = delete;
  tEntryPool& operator=(const tEntryPool&) = delete;

  std::size_t SlotSize() const { return slotSize_; }
  void* Allocate();
  void Free(void* slot);

 private:
  struct FreeSlot {
    FreeSlot* next;
  };

  std::size_t slotSize_;
  std::size_t nextBlockSlots_ = 64;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* cursor_ = nullptr;
  std::byte* end_ = nullptr;
  FreeSlot* free_ = nullptr;
};

}  // namespace korvane
