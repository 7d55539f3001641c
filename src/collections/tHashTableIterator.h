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

  void Next() override;
  void RemoveCurrent() override;
  bool HasNext() const override;
  const tComparable* CurrentKey() const override;
  std::shared_ptr<tObject> CurrentValue() const override;
  bool IsEntryValid() const override;
  void SetCurrentValue(std::shared_ptr<tObject> Value) override;
  bool IsValid() const override { return Table_->ModCount() == ExpectedModCount_; }

  std::int32_t Position() const { return Position_; }

 private:
  void CheckValid() const;
  // Current := the entry after it in iteration order (none at the end).
  void StepCurrent();

  std::int32_t Bucket_ = 0;
  tHashEntry* Current_ = nullptr;
  std::int32_t ExpectedModCount_ = 0;
  bool Removed_ = false;
  std::int32_t Position_ = 0;
  tHashTable* Table_;
};

}  // namespace korvane
