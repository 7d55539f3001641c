#include "cli/CliProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace korvane::cli {

namespace {
constexpr int kBarWidth = 30;
}

CliProgress::CliProgress(std::string label)
    : label_(std::move(label)), active_(::isatty(STDERR_FILENO) == 1) {}

CliProgress::~CliProgress() {
  Clear();
}

void CliProgress::SetPercent(int percent) {
  percent_ = std::clamp(percent, 0, 100);
  Draw();
}

void CliProgress::SetStatus(const std::string& text) {
  status_ = FlatText(text);
  Draw();
}

void CliProgress::Draw() {
  if (!active_)
    return;
  const int filled = percent_ * kBarWidth / 100;
  std::string line = "\r\033[K" + label_;
  if (!status_.empty())
    line += ": " + status_;
  line += " [";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  line += "] " + std::to_string(percent_) + " %";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void CliProgress::Clear() {
  if (!shown_)
    return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

std::string FlatText(std::string_view text) {
  std::string flat;
  flat.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      // A break ("\n\r" included) becomes one blank, none after a blank.
      if (!flat.empty() && flat.back() != ' ')
        flat.push_back(' ');
      continue;
    }
    flat.push_back(c);
  }
  return flat;
}

}  // namespace korvane::cli
