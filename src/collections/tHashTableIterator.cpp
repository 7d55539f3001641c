#include "collections/tHashTableIterator.h"

#include <stdexcept>

namespace korvane {

tHashTableIterator::tHashTableIterator(tHashTable& table)
    : ExpectedModCount_(table.ModCount()), Table_(&table) {
  if (table.Count() > 0)
    Bucket_ = table.NextNonEmpty(0, Current_);
}

void tHashTableIterator::ThrowNoLongerValid() {
  throw std::runtime_error("Iterator no longer valid");
}

std::shared_ptr<tObject> tHashTableIterator::CurrentValue() const {
  CheckValid();
  return (Removed_ || Current_ == nullptr) ? nullptr : Current_->Value;
}

bool tHashTableIterator::IsEntryValid() const {
  CheckValid();
  return Current_ != nullptr && Position_ < Table_->Count() && !Removed_;
}

void tHashTableIterator::RemoveCurrent() {
  CheckValid();
  if (Removed_ || Current_ == nullptr)
    return;
  tHashEntry* doomed = Current_;
  // Step on first so the iterator never stands on a released entry.
  if (Position_ < Table_->Count())
    StepCurrent();
  else
    Current_ = nullptr;
  // Remove this very entry, not the first one whose key merely compares
  // equal: case-insensitive keys that met in one bucket after a growth can
  // share a chain, and a lookup by key could take the wrong one.
  Table_->RemoveEntry(doomed);
  Removed_ = true;
  ExpectedModCount_ = Table_->ModCount();
}

void tHashTableIterator::SetCurrentValue(std::shared_ptr<tObject> Value) {
  if (!IsValid())
    throw std::runtime_error("Iterator no longer valid");
  if (!IsEntryValid())
    throw std::runtime_error("The entry is not valid");
  Current_->Value = std::move(Value);
}

}  // namespace korvane
