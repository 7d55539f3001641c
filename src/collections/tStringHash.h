#pragma once

// A hash table keyed by names; its iteration order numbers the SMF columns.
//
// Usage (the fragment run's case-insensitive hash with 10 initial buckets):
//
//   #include "collections/tStringHash.h"
//   #include "collections/tInteger.h"
//
//   korvane::tStringHash names(/*CaseSensitive=*/false, /*InitialSize=*/10);
//   names.Put("C-C-N", nullptr);                            // no value
//   names.Put("C=O", std::make_shared<korvane::tInteger>(7));  // any tObject
//   bool fresh = names.Put("C-C-N", nullptr);  // false: already there
//   if (names.ContainsKey("c=o")) { ... }      // see "letter case" below
//   auto column = std::static_pointer_cast<korvane::tInteger>(names.Get("C=O"));
//   int n = column ? column->Value : 0;
//   // Hot loops: ValueOf gives a borrowed pointer without reference counting.
//   auto* col = static_cast<const korvane::tInteger*>(names.ValueOf("C=O"));
//
// Values are shared (std::shared_ptr<tObject>): one tInteger may sit in two
// hashes, and it goes when the last holder lets go. The hash owns its names.
//
//   // Iterate in the table's order (a fresh iterator already stands on the
//   // first name; an empty hash gives CurrentKey() == nullptr):
//   auto it = names.GetIterator();
//   for (const korvane::tComparable* key = it->CurrentKey(); key != nullptr;) {
//     const std::string& name = static_cast<const korvane::tString*>(key)->Text();
//     ...use name and it->CurrentValue()...
//     if (!it->HasNext()) break;
//     it->Next();
//     key = it->CurrentKey();
//   }
//   // or simply: names.ForEachName([](const std::string& name) { ... });
//
// Putting a new name, Remove of a present one or Clear makes every iterator
// of the hash throw "Iterator no longer valid"; replacing the value of a
// present name does not. Iterators must not outlive their hash.
//
// Letter case: with CaseSensitive false, keys compare without case but hash
// on their exact characters. Two names that differ only in case ("Cl", "CL")
// are therefore one key only when they land in the same bucket, and two keys
// otherwise. SMF files written earlier have their columns in exactly this
// order, so it is kept on purpose.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "collections/StringObjectFactory.h"
#include "collections/tHashTable.h"
#include "collections/tStrHashIterator.h"

namespace korvane {

// Behaves exactly as a tHashTable (load factor 0.75) holding the keys that
// KeyFactory makes; lookups by name go straight to the bucket without making
// a key object, and each entry carries its key object inside itself.
class tStringHash : public tObject {
 public:
  static constexpr tClassInfo Class{"tStringHash", &tObject::Class};
  const tClassInfo& ClassType() const override { return Class; }

  tStringHash(bool CaseSensitive, std::int32_t InitialSize);

  void Add(std::string_view Name, std::shared_ptr<tObject> Value) { Put(Name, std::move(Value)); }
  // The caller owns the iterator; it must not outlive the hash.
  std::unique_ptr<tStrHashIterator> GetIterator() {
    return std::make_unique<tStrHashIterator>(Table_);
  }
  bool ContainsKey(std::string_view Name) const { return Find(Name) != nullptr; }
  bool ContainsValue(const tComparable* Value) const { return Table_.ContainsValue(Value); }
  std::shared_ptr<tObject> Get(std::string_view Name) const {
    const tHashEntry* e = Find(Name);
    return e != nullptr ? e->Value : nullptr;
  }
  // Borrowed view of the value (none when absent): no reference counting,
  // valid while the entry stays in the hash.
  tObject* ValueOf(std::string_view Name) const {
    const tHashEntry* e = Find(Name);
    return e != nullptr ? e->Value.get() : nullptr;
  }
  // True when the name was new; otherwise only the value is replaced and the
  // stored name (its spelling, its place in the order) stays.
  bool Put(std::string_view Name, std::shared_ptr<tObject> Value);
  // The removed name's value, or none when the name was absent.
  std::shared_ptr<tObject> Remove(std::string_view Name);
  std::int32_t Count() const { return Table_.Count(); }
  void Clear() { Table_.Clear(); }
  void ClearAndFreeValues() { Table_.ClearAndFreeValues(); }

  // Calls f(name) for every stored name in iteration order (the order an
  // iterator gives), without an iterator's checks: f must not change the hash.
  template <class F>
  void ForEachName(F&& f) const {
    for (std::int32_t b = 0; b < Table_.Capacity(); ++b)
      for (const tHashEntry* e = Table_.BucketHead(b); e != nullptr; e = e->NextInBucket)
        f(static_cast<const tString*>(e->Key)->Text());
  }

  const tHashTable& Table() const { return Table_; }
  const StringObjectFactory& KeyFactory() const { return KeyFactory_; }

 private:
  tHashEntry* Find(std::string_view Name) const {
    return FindHashed(Name, tString::StringHash(Name));
  }
  tHashEntry* FindHashed(std::string_view Name, std::int32_t hash) const;

  StringObjectFactory KeyFactory_;
  tHashTable Table_;
};

}  // namespace korvane
