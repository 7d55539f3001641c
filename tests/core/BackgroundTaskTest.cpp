/*
 * Runs small pieces of work on a BackgroundTask and checks how they end: by finishing, by
 * throwing, or by a stop flag the work polls itself. The flag is raised when the task is dropped
 * or when the sink given to Wait asks to cancel.
 */
#include "core/BackgroundTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace korvane {
namespace {

// Runs until its stop flag is raised, then says so.
void UntilStopped(const std::atomic<bool>& stop, std::atomic<bool>& sawStop) {
  while (!stop)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  sawStop = true;
}

class StopAsked : public ProgressSink {
 public:
  bool CancelRequested() const override { return true; }
};

TEST(BackgroundTask, WaitReturnsWhenDoneAndThrowsWhatTheWorkThrew) {
  std::atomic<int> done{0};
  BackgroundTask fine([&](const std::atomic<bool>&) { done = 1; });
  fine.Wait();
  EXPECT_EQ(done, 1);

  // The inner catch checks the text and rethrows, so that EXPECT_THROW still sees the exception.
  BackgroundTask failing([](const std::atomic<bool>&) { throw std::runtime_error("disk full"); });
  EXPECT_THROW(
      {
        try {
          failing.Wait();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "disk full");
          throw;
        }
      },
      std::runtime_error);
}

TEST(BackgroundTask, DroppingItStopsTheWorkAndWaitsForIt) {
  // Declared outside the task's block because the work writes to it until the task's destructor
  // has waited.
  std::atomic<bool> sawStop{false};
  { BackgroundTask task([&](const std::atomic<bool>& stop) { UntilStopped(stop, sawStop); }); }
  EXPECT_TRUE(sawStop);
}

TEST(BackgroundTask, AStopAskedWhileWaitingStopsTheWork) {
  std::atomic<bool> sawStop{false};
  BackgroundTask task([&](const std::atomic<bool>& stop) { UntilStopped(stop, sawStop); });
  StopAsked progress;
  EXPECT_THROW(task.Wait(&progress), ECancelled);
  EXPECT_TRUE(sawStop);
}

// The flag is raised after construction, so progress must look at the flag itself, not at a copy.
TEST(StopFlagProgress, StopsWhenTheFlagIsRaised) {
  std::atomic<bool> flag{false};
  StopFlagProgress progress(flag);
  EXPECT_NO_THROW(progress.Step(10));
  flag = true;
  EXPECT_THROW(progress.Step(20), ECancelled);
}

}  // namespace
}  // namespace korvane
