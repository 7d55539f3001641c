#pragma once

#include <functional>

namespace korvane {

// Runs a piece of long work on a worker thread while the GUI thread goes on
// handling events (repaints, progress updates, the cancel key), and returns
// when the work is over. What the work throws is thrown again here, on the
// GUI thread, so a handler reads like straight-line code. The work must not
// touch widgets; it reports through a ProgressSink and a MessageSink.
class LongTask {
 public:
  static void Run(const std::function<void()>& work);
};

}  // namespace korvane
