/*
 * Runs one job on its own thread and carries its exception back to the owner. The thread sets
 * error_ and finished_ under mutex_ and signals done_; Wait sleeps on that, then joins and
 * rethrows.
 */
#include "core/BackgroundTask.h"

#include <chrono>
#include <utility>

namespace korvane {

BackgroundTask::BackgroundTask(Work work) {
  thread_ = std::thread([this, work = std::move(work)] {
    std::exception_ptr error;
    try {
      work(stop_);
    } catch (...) {
      // An exception leaving the thread function would end the process, so it is kept for Wait.
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = error;
    finished_ = true;
    done_.notify_all();
  });
}

BackgroundTask::~BackgroundTask() {
  stop_ = true;
  if (thread_.joinable())
    thread_.join();
}

void BackgroundTask::Wait(const ProgressSink* progress) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The owner's sink is asked from the owner's thread only, a few times a
    // second, while the work goes on.
    while (!done_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; })) {
      if (progress && progress->CancelRequested()) {
        stop_ = true;
        done_.wait(lock, [this] { return finished_; });
        lock.unlock();
        thread_.join();
        // Whatever the stopped work threw stays in error_ and is not rethrown.
        throw ECancelled();
      }
    }
  }
  if (thread_.joinable())
    thread_.join();
  // Emptying error_ keeps a second Wait from throwing the same exception again.
  if (std::exception_ptr error = std::exchange(error_, nullptr))
    std::rethrow_exception(error);
}

}  // namespace korvane
