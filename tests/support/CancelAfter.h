#pragma once

#include "core/ProgressSink.h"

namespace korvane::testing {

// Asks to stop from the given poll on, to reach cancellation deep inside a
// search at a chosen moment.
class CancelAfter : public ProgressSink {
 public:
  explicit CancelAfter(int calls) : left_(calls) {}
  bool CancelRequested() const override { return --left_ < 0; }

 private:
  mutable int left_;
};

}  // namespace korvane::testing
