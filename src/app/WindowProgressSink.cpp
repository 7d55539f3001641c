/*
 * Hands progress values from any thread to two Qt widgets. Each setter stores its value under the
 * mutex, marks it pending and calls Schedule(), which runs Apply() at once on the bar's thread or
 * queues it there. Apply() takes the pending marks under the lock and touches the widgets after
 * releasing it.
 */
#include "app/WindowProgressSink.h"

#include <algorithm>

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>

namespace korvane {

WindowProgressSink::WindowProgressSink(QProgressBar* bar, QLabel* status)
    : bar_(bar), status_(status) {}

WindowProgressSink::~WindowProgressSink() = default;

void WindowProgressSink::Restart() {
  cancel_.store(false);
  ResetPercent();
}

void WindowProgressSink::SetPercent(int percent) {
  {
    std::lock_guard lock(mutex_);
    percent_ = percent;
    percentPending_ = true;
  }
  Schedule();
}

void WindowProgressSink::SetStatus(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    statusText_ = text;
    statusPending_ = true;
  }
  Schedule();
}

void WindowProgressSink::Schedule() {
  if (!bar_)
    return;
  if (QThread::currentThread() == bar_->thread()) {
    Apply();
    return;
  }
  // One queued update at a time: the worker may report far faster than the
  // screen can show, and the GUI thread then takes the latest values only.
  if (posted_.exchange(true))
    return;
  QMetaObject::invokeMethod(
      bar_.data(),
      [this] {
        // Cleared before Apply() reads the values: a report that comes in after the read then
        // queues another call instead of staying pending unseen.
        posted_.store(false);
        Apply();
      },
      Qt::QueuedConnection);
}

void WindowProgressSink::Apply() {
  int percent = 0;
  bool setPercent = false;
  std::string text;
  bool setText = false;
  {
    std::lock_guard lock(mutex_);
    std::swap(setPercent, percentPending_);
    percent = percent_;
    std::swap(setText, statusPending_);
    text = statusText_;
  }
  if (setPercent && bar_)
    bar_->setValue(std::clamp(percent, 0, 100));
  if (setText && status_)
    status_->setText(QString::fromStdString(text));
}

}  // namespace korvane
