/*
 * Implements lookup, insertion, growth and removal on an array of singly linked chains. Put
 * searches first, and only a miss goes on to InsertNew, which grows the table if due and then
 * links a new entry. The buckets hold raw pointers, so an entry taken out of its chain must go to
 * Dispose, which tells pool entries from heap ones. Link, Rehash and RemoveEntry find the bucket
 * from the hash stored in the entry, so they agree on where it is.
 */
#include "collections/tHashTable.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "collections/tHashTableIterator.h"
#include "core/Rounding.h"

namespace korvane {

namespace {
constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
}

tHashTable::tHashTable(std::int32_t InitialSize, double LoadFactor,
                       std::unique_ptr<tHashEntryFactory> Factory)
    : Factory_(Factory ? std::move(Factory) : std::make_unique<tHashEntryFactory>()) {
  if (InitialSize < 1)
    throw std::invalid_argument("A hash table needs at least 1 bucket, not " +
                                std::to_string(InitialSize));
  // Written as a negation so that NaN, for which every comparison is false, is rejected too.
  if (!(LoadFactor > 0.0) || !std::isfinite(LoadFactor))
    throw std::invalid_argument("A hash table needs a load factor above 0");
  LoadFactor_ = LoadFactor;
  Capacity_ = InitialSize;
  Threshold_ = ThresholdFor(InitialSize);
  Buckets_.assign(static_cast<std::size_t>(InitialSize), nullptr);
}

tHashTable::~tHashTable() {
  ReleaseAll();
}

std::int32_t tHashTable::ThresholdFor(std::int32_t capacity) const {
  const double t = static_cast<double>(capacity) * LoadFactor_;
  // Converting a double beyond the 32-bit range to an integer is undefined, so large products are
  // capped first.
  if (t >= static_cast<double>(kMaxInt32))
    return kMaxInt32;
  return static_cast<std::int32_t>(RoundHalfEven(t));
}

void tHashTable::Rehash() {
  const std::int64_t n = Capacity_;
  const std::int64_t grown = 2 * n + 1;
  if (grown > kMaxInt32) {
    // No larger bucket count fits the 32-bit capacity: stop trying to grow
    // and let chains lengthen instead.
    Threshold_ = kMaxInt32;
    return;
  }
  // Allocate before touching anything, so running out of memory leaves the
  // table as it was.
  std::vector<tHashEntry*> fresh(static_cast<std::size_t>(grown), nullptr);
  ++ModCount_;
  // BucketIndex divides by Capacity_, so the new size must be set before the relinking loop; n
  // still holds the old one.
  Capacity_ = static_cast<std::int32_t>(grown);
  Threshold_ = ThresholdFor(Capacity_);
  // Entries sit anywhere in memory; asking for the heads a few buckets ahead
  // keeps several loads in flight instead of waiting for each in turn.
  constexpr std::int64_t kAhead = 8;
  for (std::int64_t b = 0; b < n; ++b) {
    if (b + kAhead < n)
      __builtin_prefetch(Buckets_[static_cast<std::size_t>(b + kAhead)]);
    tHashEntry* e = Buckets_[static_cast<std::size_t>(b)];
    while (e != nullptr) {
      tHashEntry* next = e->NextInBucket;
      tHashEntry*& head = fresh[static_cast<std::size_t>(BucketIndex(e->KeyHash))];
      // Each entry goes to the head, so entries that stay together swap order: codes 0 and 21
      // share bucket 0 both at 3 buckets and at 7, and their chain comes out reversed.
      e->NextInBucket = head;
      head = e;
      e = next;
    }
  }
  Buckets_.swap(fresh);
}

std::unique_ptr<tHashTableIterator> tHashTable::GetIterator() {
  return std::make_unique<tHashTableIterator>(*this);
}

tHashEntry* tHashTable::FindEntry(const tComparable& Key) const {
  // Only one chain is searched, so keys that compare equal must also return equal hash codes.
  for (tHashEntry* e = Buckets_[static_cast<std::size_t>(BucketIndex(Key.HashCode()))];
       e != nullptr; e = e->NextInBucket)
    if (ComparablesEqual(&Key, e->Key))
      return e;
  return nullptr;
}

// Values are not hashed, so this walks the chains entry by entry until one matches.
bool tHashTable::ContainsValue(const tComparable* Value) const {
  for (tHashEntry* head : Buckets_)
    for (tHashEntry* e = head; e != nullptr; e = e->NextInBucket) {
      if (!e->Value) {
        if (Value == nullptr)
          return true;
        continue;
      }
      const auto* v = dynamic_cast<const tComparable*>(e->Value.get());
      if (v != nullptr && ComparablesEqual(v, Value))
        return true;
    }
  return false;
}

// Null means either no such key or a key stored with a null value; ContainsKey tells the two
// apart.
std::shared_ptr<tObject> tHashTable::Get(const tComparable& Key) const {
  const tHashEntry* e = FindEntry(Key);
  return e != nullptr ? e->Value : nullptr;
}

bool tHashTable::Put(std::unique_ptr<tComparable> Key, std::shared_ptr<tObject> Value) {
  if (!Key)
    throw std::invalid_argument("A hash table key cannot be none");
  if (tHashEntry* e = FindEntry(*Key)) {
    e->Value = std::move(Value);
    return false;  // the new key object goes; the entry keeps its own
  }
  InsertNew(std::move(Key), std::move(Value));
  return true;
}

void tHashTable::InsertNew(std::unique_ptr<tComparable> Key, std::shared_ptr<tObject> Value) {
  ++ModCount_;
  // Tests the count before the new entry is added. With 11 buckets and load factor 0.75 the
  // threshold is 8: the ninth key still goes in, and the tenth finds 9 entries and grows the table
  // to 23 buckets.
  if (EntryCount_ > Threshold_)
    Rehash();
  // The entry is linked only once it is complete, so a failed creation leaves the chains and the
  // count unchanged. From here on the table owns the raw pointer.
  Link(Factory_->CreateEntry(std::move(Key), std::move(Value)).release());
}

void tHashTable::Link(tHashEntry* entry) {
  tHashEntry*& head = Buckets_[static_cast<std::size_t>(BucketIndex(entry->KeyHash))];
  entry->NextInBucket = head;
  head = entry;
  ++EntryCount_;
}

void tHashTable::Dispose(tHashEntry* entry) {
  if (entry->Pooled_) {
    // The destructor must run before Free, which writes its list link into the same memory.
    entry->~tHashEntry();
    Pool_->Free(entry);
  } else {
    delete entry;
  }
}

std::shared_ptr<tObject> tHashTable::Remove(const tComparable& Key) {
  tHashEntry* e = FindEntry(Key);
  return e != nullptr ? RemoveEntry(e) : nullptr;
}

std::shared_ptr<tObject> tHashTable::RemoveEntry(tHashEntry* entry) {
  // Walks the links rather than the entries, so the head of a chain and a later entry are unlinked
  // by the same assignment.
  tHashEntry** link = &Buckets_[static_cast<std::size_t>(BucketIndex(entry->KeyHash))];
  while (*link != nullptr && *link != entry)
    link = &(*link)->NextInBucket;
  if (*link == nullptr)
    return nullptr;  // not in this table
  ++ModCount_;
  *link = entry->NextInBucket;
  // Taken out before Dispose destroys the entry, so the caller receives the table's reference.
  std::shared_ptr<tObject> value = std::move(entry->Value);
  Dispose(entry);
  --EntryCount_;
  return value;
}

// Returns Capacity_ with a null head when no filled bucket is left, also when `from` is already
// past the last one.
std::int32_t tHashTable::NextNonEmpty(std::int32_t from, tHashEntry*& head) const {
  for (std::int32_t b = from; b < Capacity_; ++b) {
    if (Buckets_[static_cast<std::size_t>(b)] != nullptr) {
      head = Buckets_[static_cast<std::size_t>(b)];
      return b;
    }
  }
  head = nullptr;
  return Capacity_;
}

void tHashTable::ReleaseAll() {
  for (tHashEntry*& head : Buckets_) {
    tHashEntry* e = head;
    head = nullptr;
    while (e != nullptr) {
      // Read before Dispose, after which the entry's memory is gone or reused.
      tHashEntry* next = e->NextInBucket;
      Dispose(e);
      e = next;
    }
  }
  EntryCount_ = 0;
}

// Keeps the grown bucket count, so a table refilled after Clear can iterate in another order than
// a new one given the same keys.
void tHashTable::Clear() {
  ReleaseAll();
  ++ModCount_;
}

void tHashTable::ClearAndFreeValues() {
  // Values are shared: dropping the table's references frees every value
  // nobody else holds, and never one that someone still uses.
  Clear();
}

}  // namespace korvane
