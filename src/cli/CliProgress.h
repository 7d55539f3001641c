#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/ProgressSink.h"

namespace korvane::cli {

// Progress of a long command on stderr: one line with the phase and one bar
// for the whole run, redrawn in place, only when stderr is a terminal (pipes
// and logs get nothing). Each phase fills its own stretch of the bar, so the
// bar never runs backwards; the core's statuses ("Calculations in progress
// ...", "Writing SMF file ...") name the phase they start. Clear() takes the
// line away before anything else is printed; the destructor does it too.
//
//   CliProgress progress("find");
//   progress.SetPhase("fragments", 0, 55);
//   run.Run(progress, messages);   // calls SetPercent / SetStatus
//   progress.Clear();
class CliProgress : public ProgressSink {
 public:
  explicit CliProgress(std::string label);
  // For tests: draw to `out` whether or not it is a terminal.
  CliProgress(std::string label, std::FILE* out);
  ~CliProgress() override;
  CliProgress(const CliProgress&) = delete;
  CliProgress& operator=(const CliProgress&) = delete;

  void SetPercent(int percent) override;
  void SetStatus(const std::string& text) override;
  // The work from now on, named, filling the bar from `from` to `to` %.
  void SetPhase(const std::string& name, int from, int to);
  // Runs `check` at every step and phase (it may throw to stop the run):
  // the inputs are looked at between passes, not only at the end.
  void SetInputCheck(std::function<void()> check) { check_ = std::move(check); }
  // The whole run's percentage as drawn.
  int Overall() const { return overall_; }
  void Clear();
  bool Active() const { return active_; }

 private:
  void Draw();

  std::string label_;
  std::string phase_;
  int from_ = 0;
  int to_ = 100;
  int overall_ = 0;
  std::FILE* out_ = stderr;
  bool active_;
  bool shown_ = false;
  std::function<void()> check_;
};

// The time since `started` as the summaries show it: "0.41 s".
std::string ElapsedText(std::chrono::steady_clock::time_point started);

// A message as one terminal line: the system's texts carry line breaks
// (LF CR in the reading error); they become blanks, and other control
// characters are escaped (EscapedControls).
std::string FlatText(std::string_view text);

// `text` with every control character but the tab written "\x1b" (two hex
// digits), so that text from a file cannot drive the terminal it is shown on.
std::string EscapedControls(std::string_view text);
// The same for a block of lines: their LF and CR LF line ends stay.
std::string EscapedControlsInLines(std::string_view text);

}  // namespace korvane::cli
