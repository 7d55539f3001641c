#pragma once

#include <string>

#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "core/MessageSink.h"

namespace korvane::cli {

// The analysis's messages as one line each on stderr ("warning: <caption>:
// <text>"), with the paths of copied inputs shown as the user gave them, the
// progress line taken away first.
class ShownMessageSink : public MessageSink {
 public:
  ShownMessageSink(const CommandFiles& files, CliProgress& progress)
      : files_(files), progress_(progress) {}

  void Show(Kind kind, const std::string& caption, const std::string& text) override;

  // Records the normalizer could not read are shown up to this many; the
  // level's summary line counts them all, so a file of thousands does not
  // bury the rest.
  static constexpr int kShownNormalizationWarnings = 20;

 private:
  const CommandFiles& files_;
  CliProgress& progress_;
  int normalizationWarnings_ = 0;
};

}  // namespace korvane::cli
