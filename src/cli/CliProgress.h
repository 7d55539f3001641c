#pragma once

#include <string>
#include <string_view>

#include "core/ProgressSink.h"

namespace korvane::cli {

// Progress of a long command on stderr: one line with the status and a bar,
// redrawn in place, only when stderr is a terminal (pipes and logs get
// nothing). Clear() takes the line away before anything else is printed; the
// destructor does it too.
//
//   CliProgress progress("fragments");
//   run.Run(progress, messages);   // calls SetPercent / SetStatus
//   progress.Clear();
class CliProgress : public ProgressSink {
 public:
  explicit CliProgress(std::string label);
  ~CliProgress() override;
  CliProgress(const CliProgress&) = delete;
  CliProgress& operator=(const CliProgress&) = delete;

  void SetPercent(int percent) override;
  void SetStatus(const std::string& text) override;
  void Clear();
  bool Active() const { return active_; }

 private:
  void Draw();

  std::string label_;
  std::string status_;
  int percent_ = 0;
  bool active_;
  bool shown_ = false;
};

// A message as one terminal line: the system's texts carry line breaks
// (LF CR in the reading error); they become blanks.
std::string FlatText(std::string_view text);

}  // namespace korvane::cli
