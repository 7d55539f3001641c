#pragma once

#include <cstdint>
#include <memory>

#include "collections/tComparable.h"

namespace korvane {

// One key/value pair of a tHashTable and the link to the next entry of its
// bucket's chain. The entry owns its key (released with the entry); the value
// is shared with whoever else holds it. The key's hash code is kept beside it
// so that growing the table does not have to visit every key object again.
class tHashEntry : public tComparable {
 public:
  static constexpr tClassInfo Class{"tHashEntry", &tComparable::Class};
  const tClassInfo& ClassType() const override { return Class; }

  tHashEntry(std::unique_ptr<tComparable> key, std::shared_ptr<tObject> value)
      : Key(key.release()),
        Value(std::move(value)),
        KeyHash(Key != nullptr ? Key->HashCode() : 0),
        KeySeparate_(true) {}
  ~tHashEntry() override {
    if (KeySeparate_)
      delete Key;
  }
  tHashEntry(const tHashEntry&) = delete;
  tHashEntry& operator=(const tHashEntry&) = delete;

  // Entries order by their keys; Other must be of this entry's own class.
  std::int32_t CompareTo(const tObject& Other) const override;
  std::int32_t HashCode() const override { return Key != nullptr ? Key->HashCode() : 0; }

  tComparable* const Key;
  std::shared_ptr<tObject> Value;
  // Not owning: the table owns every entry of every chain.
  tHashEntry* NextInBucket = nullptr;
  const std::int32_t KeyHash;

 protected:
  // For a derived entry that carries its key object inside itself (one
  // allocation per entry instead of two); keyHash is that key's HashCode.
  // `pooled` marks an entry built in its table's tEntryPool.
  tHashEntry(tComparable* embeddedKey, std::int32_t keyHash, std::shared_ptr<tObject> value,
             bool pooled)
      : Key(embeddedKey),
        Value(std::move(value)),
        KeyHash(keyHash),
        KeySeparate_(false),
        Pooled_(pooled) {}

 private:
  friend class tHashTable;

  const bool KeySeparate_;
  const bool Pooled_ = false;
};

}  // namespace korvane
