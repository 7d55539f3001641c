#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "collections/tEntryPool.h"
#include "collections/tHashEntry.h"
#include "collections/tHashEntryFactory.h"

namespace korvane {

class tHashTableIterator;

// A chained hash table from tComparable keys to shared object values.
//
// The iteration order is part of the program's output (it numbers the SMF
// columns), so placement is fixed: a key lives in bucket |HashCode| mod
// Capacity (the magnitude taken as unsigned 32-bit); a new key goes to the head
// of its chain; when a new key arrives while EntryCount > Threshold the table
// first grows from n to 2n + 1 buckets, relinking the old chains (buckets
// 0..n-1, each head to end) onto the heads of their new chains. Iteration runs
// bucket by bucket, each chain head to end.
//
// The table owns its keys: a key handed to Put is stored, or released when an
// equal key is already present (that entry keeps its own key object, its place
// and gets the new value). Values are shared: the table only drops its
// reference, so Clear and ClearAndFreeValues differ only in intent.
//
// ModCount moves on the insertion of a new key (one more when it grows the
// table), on Remove of a present key and on Clear; replacing a value does not
// move it. Iterators use it to notice changes behind their back.
class tHashTable : public tObject {
 public:
  static constexpr tClassInfo Class{"tHashTable", &tObject::Class};
  const tClassInfo& ClassType() const override { return Class; }

  // InitialSize >= 1 and a LoadFactor above 0 (std::invalid_argument
  // otherwise); no Factory means entries of class tHashEntry.
  tHashTable(std::int32_t InitialSize, double LoadFactor,
             std::unique_ptr<tHashEntryFactory> Factory = nullptr);
  ~tHashTable() override;
  tHashTable(const tHashTable&) = delete;
  tHashTable& operator=(const tHashTable&) = delete;

  void Rehash();
  bool Add(std::unique_ptr<tComparable> Key, std::shared_ptr<tObject> Value) {
    return Put(std::move(Key), std::move(Value));
  }
  // The iterator must not outlive the table.
  std::unique_ptr<tHashTableIterator> GetIterator();
  bool ContainsKey(const tComparable& Key) const { return FindEntry(Key) != nullptr; }
  // True when some entry's value equals Value as a key would (none matches
  // none; values that are not tComparable never match).
  bool ContainsValue(const tComparable* Value) const;
  std::shared_ptr<tObject> Get(const tComparable& Key) const;
  // True when the key was new. Key must not be none (std::invalid_argument).
  bool Put(std::unique_ptr<tComparable> Key, std::shared_ptr<tObject> Value);
  // The removed entry's value, or none when no equal key is present.
  std::shared_ptr<tObject> Remove(const tComparable& Key);
  std::int32_t Count() const { return EntryCount_; }
  void Clear();
  void ClearAndFreeValues();

  std::int32_t Capacity() const { return Capacity_; }
  std::int32_t Threshold() const { return Threshold_; }
  double LoadFactor() const { return LoadFactor_; }
  std::int32_t ModCount() const { return static_cast<std::int32_t>(ModCount_); }
  const tHashEntryFactory& Factory() const { return *Factory_; }

  std::int32_t BucketIndex(std::int32_t hashCode) const {
    const auto h = static_cast<std::uint32_t>(hashCode);
    const std::uint32_t magnitude = hashCode < 0 ? 0u - h : h;
    return static_cast<std::int32_t>(magnitude % static_cast<std::uint32_t>(Capacity_));
  }
  // Head of a bucket's chain (none when empty); index in 0..Capacity-1.
  const tHashEntry* BucketHead(std::int32_t index) const { return Buckets_[index]; }

 private:
  friend class tHashTableIterator;
  friend class tStringHash;

  tHashEntry* FindEntry(const tComparable& Key) const;
  // Inserts a key known to be absent: the steps after a failed lookup.
  void InsertNew(std::unique_ptr<tComparable> Key, std::shared_ptr<tObject> Value);
  // The same for an entry of class E built in the table's entry pool from
  // args (the string hash's own entries; E passes pooled = true to its base).
  template <class E, class... Args>
  void InsertPooled(Args&&... args) {
    ++ModCount_;
    if (EntryCount_ > Threshold_)
      Rehash();
    static_assert(alignof(E) <= alignof(std::max_align_t));
    if (!Pool_)
      Pool_ = std::make_unique<tEntryPool>(sizeof(E));
    if (sizeof(E) > Pool_->SlotSize())
      throw std::logic_error("Entry too large for the pool");
    void* slot = Pool_->Allocate();
    tHashEntry* entry;
    try {
      entry = ::new (slot) E(std::forward<Args>(args)...);
    } catch (...) {
      Pool_->Free(slot);
      throw;
    }
    Link(entry);
  }
  // Puts the entry at the head of its bucket's chain and counts it.
  void Link(tHashEntry* entry);
  // Destroys an unlinked entry and gives back its memory.
  void Dispose(tHashEntry* entry);
  // Unlinks and releases exactly this entry; returns its value.
  std::shared_ptr<tObject> RemoveEntry(tHashEntry* entry);
  // First non-empty bucket at or after `from`, its head into `head`.
  std::int32_t NextNonEmpty(std::int32_t from, tHashEntry*& head) const;
  std::int32_t ThresholdFor(std::int32_t capacity) const;
  void ReleaseAll();

  std::vector<tHashEntry*> Buckets_;
  std::unique_ptr<tHashEntryFactory> Factory_;
  // Made at the first pooled entry. The destructor body releases every entry
  // before the members go, so pooled entries never outlive their memory.
  std::unique_ptr<tEntryPool> Pool_;
  // Unsigned so that it wraps instead of overflowing; only equality matters.
  std::uint32_t ModCount_ = 0;
  std::int32_t Capacity_ = 0;
  std::int32_t Threshold_ = 0;
  double LoadFactor_ = 0.0;
  std::int32_t EntryCount_ = 0;
};

}  // namespace korvane
