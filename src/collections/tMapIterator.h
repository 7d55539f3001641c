#pragma once

#include <memory>

#include "collections/tComparable.h"

namespace korvane {

// Walks the entries of a keyed collection. A fresh iterator already stands on
// the first entry (none for an empty collection); use CurrentKey/CurrentValue,
// then Next while HasNext. Checked operations raise std::runtime_error
// "Iterator no longer valid" once the collection was changed other than
// through this iterator's own RemoveCurrent.
class tMapIterator : public tObject {
 public:
  static constexpr tClassInfo Class{"tMapIterator", &tObject::Class};
  const tClassInfo& ClassType() const override { return Class; }

  virtual void Next() = 0;
  virtual void RemoveCurrent() = 0;
  virtual bool HasNext() const = 0;
  virtual const tComparable* CurrentKey() const = 0;
  virtual std::shared_ptr<tObject> CurrentValue() const = 0;
  virtual bool IsEntryValid() const = 0;
  virtual void SetCurrentValue(std::shared_ptr<tObject> Value) = 0;
  virtual bool IsValid() const = 0;
};

}  // namespace korvane
