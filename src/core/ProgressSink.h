#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// Thrown out of a long loop when the user asked it to stop.
class ECancelled : public std::runtime_error {
 public:
  ECancelled() : std::runtime_error("Cancelled") {}
};

// How long loops report: a percentage for the progress bar, a status text,
// and a question whether to stop. Loops call Step() between items; it throws
// ECancelled when CancelRequested() says so. Implementations must be cheap
// to call often; the window's one posts to the GUI thread, the command line's
// draws a bar on a terminal.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetPercent(int percent) {}
  virtual void SetStatus(const std::string& text) {}
  virtual bool CancelRequested() const { return false; }

  void Step(int percent) {
    if (CancelRequested())
      throw ECancelled();
    if (percent != lastPercent_) {
      lastPercent_ = percent;
      SetPercent(percent);
    }
  }
  void CheckCancel() const {
    if (CancelRequested())
      throw ECancelled();
  }
  void ResetPercent() { lastPercent_ = -1; }

 private:
  int lastPercent_ = -1;
};

// Reports nowhere and never cancels.
class NullProgress : public ProgressSink {};

}  // namespace korvane
