#pragma once

#include <QPointer>

#include <atomic>
#include <mutex>
#include <string>

#include "core/ProgressSink.h"

class QLabel;
class QProgressBar;

namespace korvane {

// Progress of the window's long work on ProgressBar1 and the status line
// Label15. Safe to call from a worker thread: the values are handed to the
// GUI thread, and a burst of updates becomes one repaint with the latest
// values. Cancel() may be called from the GUI thread while a worker runs.
class WindowProgressSink : public ProgressSink {
 public:
  WindowProgressSink(QProgressBar* bar, QLabel* status);
  ~WindowProgressSink() override;

  void SetPercent(int percent) override;
  void SetStatus(const std::string& text) override;
  bool CancelRequested() const override { return cancel_.load(); }

  void Cancel() { cancel_.store(true); }
  // Called before each run: no stop asked, every percentage reported afresh.
  void Restart();

 private:
  void Schedule();
  void Apply();

  QPointer<QProgressBar> bar_;
  QPointer<QLabel> status_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> posted_{false};
  std::mutex mutex_;
  int percent_ = -1;
  bool percentPending_ = false;
  std::string statusText_;
  bool statusPending_ = false;
};

}  // namespace korvane
