#pragma once

#include <cstdint>

#include "collections/tHashTable.h"
#include "collections/tMapIterator.h"

namespace korvane {

// Iterates a tHashTable in its bucket order (see tHashTable). Position counts
// the steps taken from the first entry; after RemoveCurrent the iterator
// already stands on the following entry and the next Next only clears the
// Removed mark. Must not outlive its table.
class tHashTableIterator : public tMapIterator {
 public:
  static constexpr tClassInfo Class{"tHashTableIterator", &tMapIterator::Class};
  const tClassInfo& ClassType() const override { return Class; }

  explicit tHashTableIterator(tHashTable& table);

  // The walking operations are inline so that a loop over a big table keeps
  // several chain loads in flight.
  void Next() override {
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
  void RemoveCurrent() override;
  bool HasNext() const override {
    CheckValid();
    const std::int32_t count = Table_->Count();
    return Position_ < count - 1 || (Removed_ && Position_ < count);
  }
  const tComparable* CurrentKey() const override {
    CheckValid();
    return (Removed_ || Current_ == nullptr) ? nullptr : Current_->Key;
  }
  std::shared_ptr<tObject> CurrentValue() const override;
  bool IsEntryValid() const override;
  void SetCurrentValue(std::shared_ptr<tObject> Value) override;
  bool IsValid() const override { return Table_->ModCount() == ExpectedModCount_; }

  std::int32_t Position() const { return Position_; }

 private:
  void CheckValid() const {
    if (!IsValid())
      ThrowNoLongerValid();
  }
  [[noreturn]] static void ThrowNoLongerValid();
  // Current := the entry after it in iteration order (none at the end).
  void StepCurrent() {
    Current_ = Current_->NextInBucket;
    if (Current_ == nullptr)
      Bucket_ = Table_->NextNonEmpty(Bucket_ + 1, Current_);
  }

  std::int32_t Bucket_ = 0;
  tHashEntry* Current_ = nullptr;
  std::int32_t ExpectedModCount_ = 0;
  bool Removed_ = false;
  std::int32_t Position_ = 0;
  tHashTable* Table_;
};

}  // namespace korvane
