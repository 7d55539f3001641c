#pragma once

#include <cstdint>
#include <memory>

#include "collections/tComparable.h"

namespace korvane {

// One key/value pair of a tHashTable and the link to the next entry of its
// bucket's chain. The entry owns its key; the value is shared with whoever
// else holds it. The key's hash code is kept beside it so that growing the
// table does not have to visit every key object again.
class tHashEntry : public tComparable {
 public:
  static constexpr tClassInfo Class{"tHashEntry", &tComparable::Class};
  const tClassInfo& ClassType() const override { return Class; }

  tHashEntry(std::unique_ptr<tComparable> key, std::shared_ptr<tObject> value)
      : Key(std::move(key)), Value(std::move(value)), KeyHash(Key ? Key->HashCode() : 0) {}

  // Entries order by their keys; Other must be of this entry's own class.
  std::int32_t CompareTo(const tObject& Other) const override;
  std::int32_t HashCode() const override { return Key ? Key->HashCode() : 0; }

  const std::unique_ptr<tComparable> Key;
  std::shared_ptr<tObject> Value;
  // Not owning: the table owns every entry of every chain.
  tHashEntry* NextInBucket = nullptr;
  const std::int32_t KeyHash;
};

}  // namespace korvane
