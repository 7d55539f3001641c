#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "collections/tHashEntry.h"

namespace korvane {

// The entry a tStringHash stores: a plain tHashEntry (it reports that class)
// whose key object, a tString or tStringNoCase, lives inside the entry, so a
// new name costs one pool slot (plus the text's own allocation when it is
// long) and a lookup touches one object per chain step.
template <class KeyT>
class tStringKeyEntry final : public tHashEntry {
 public:
  // Built in the table's entry pool (see tHashTable::InsertPooled).
  tStringKeyEntry(std::string_view text, std::int32_t hash, std::shared_ptr<tObject> value)
      : tHashEntry(&KeyObject_, hash, std::move(value), true), KeyObject_(std::string(text)) {}

  const KeyT& KeyObject() const { return KeyObject_; }

 private:
  KeyT KeyObject_;
};

}  // namespace korvane
