#include "collections/tHashTableIterator.h"

#include <stdexcept>

namespace korvane {

tHashTableIterator::tHashTableIterator(tHashTable& table)
    : ExpectedModCount_(table.ModCount()), Table_(&table) {
  if (table.Count() > 0)
    Bucket_ = table.NextNonEmpty(0, Current_);
}

void tHashTableIterator::CheckValid() const {
  if (!IsValid())
    throw std::runtime_error("Iterator no longer valid");
}

void tHashTableIterator::StepCurrent() {
  Current_ = Current_->NextInBucket;
  if (Current_ == nullptr)
    Bucket_ = Table_->NextNonEmpty(Bucket_ + 1, Current_);
}

void tHashTableIterator::Next() {
  CheckValid();
  if (Removed_) {
    Removed_ = false;
    return;
  }
  if (Position_ < Table_->Count() && Current_ != nullptr) {
    StepCurrent();
    if (Current_ != nullptr)
      ++Position_;
  }
}

bool tHashTableIterator::HasNext() const {
  CheckValid();
  const std::int32_t count = Table_->Count();
  return Position_ < count - 1 || (Removed_ && Position_ < count);
}

const tComparable* tHashTableIterator::CurrentKey() const {
  CheckValid();
  return (Removed_ || Current_ == nullptr) ? nullptr : Current_->Key.get();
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
