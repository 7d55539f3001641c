#pragma once

#include <memory>

#include "collections/tHashEntry.h"

namespace korvane {

// Makes the entries of a tHashTable. A table that needs richer entries is
// given a factory derived from this one that makes its own entry class.
class tHashEntryFactory : public tObject {
 public:
  static constexpr tClassInfo Class{"tHashEntryFactory", &tObject::Class};
  const tClassInfo& ClassType() const override { return Class; }

  // The class of the entries CreateEntry makes.
  virtual const tClassInfo& EntryClass() const { return tHashEntry::Class; }
  // A new entry with that key and value and no next entry.
  virtual std::unique_ptr<tHashEntry> CreateEntry(std::unique_ptr<tComparable> Key,
                                                  std::shared_ptr<tObject> Value) const {
    return std::make_unique<tHashEntry>(std::move(Key), std::move(Value));
  }
};

}  // namespace korvane
