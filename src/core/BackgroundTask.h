#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "core/ProgressSink.h"

namespace korvane {

// Work that runs on a thread of its own while its owner goes on, such as
// writing a file nobody needs to read before the end of the run. Wait() joins
// it and throws what it threw. The destructor raises the stop flag the work
// is handed and waits for it, so the work never outlives what it uses; work
// stopped that way is expected to leave nothing half done (a file writer
// drops its temporary file).
class BackgroundTask {
 public:
  using Work = std::function<void(const std::atomic<bool>& stop)>;

  explicit BackgroundTask(Work work);
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Returns when the work is done and rethrows its exception. With
  // `progress`, a stop asked for meanwhile stops the work and throws
  // ECancelled.
  void Wait(const ProgressSink* progress = nullptr);

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

// A sink for work on a BackgroundTask: shows nothing (the owner's sink
// belongs to the owner's thread) and stops when the task's flag is raised.
class StopFlagProgress : public ProgressSink {
 public:
  explicit StopFlagProgress(const std::atomic<bool>& stop) : stop_(stop) {}
  bool CancelRequested() const override { return stop_.load(); }

 private:
  const std::atomic<bool>& stop_;
};

}  // namespace korvane
