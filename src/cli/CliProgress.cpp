/*
 * Draws a one-line progress bar that overwrites itself in place, and prepares text for single-line
 * or terminal output. A phase owns a slice of the whole bar: SetPhase sets the slice, SetPercent
 * scales the phase's own percentage into it, and SetStatus turns status texts into phase names.
 * The position carries over from phase to phase and does not move back.
 */
#include "cli/CliProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace korvane::cli {

namespace {
constexpr int kBarWidth = 30;
}

// Without a terminal on stderr the bar stays inactive and Draw writes nothing, so a redirected
// stderr gets no escape codes.
CliProgress::CliProgress(std::string label)
    : label_(std::move(label)), active_(::isatty(STDERR_FILENO) == 1) {}

CliProgress::CliProgress(std::string label, std::FILE* out)
    : label_(std::move(label)), out_(out), active_(true) {}

CliProgress::~CliProgress() {
  Clear();
}

void CliProgress::SetPercent(int percent) {
  if (check_)
    check_();
  // In a phase from 20 to 90, 50 percent gives 20 + 50 * 70 / 100 = 55 overall.
  const int overall = from_ + std::clamp(percent, 0, 100) * (to_ - from_) / 100;
  if (overall == overall_ && shown_)
    return;
  overall_ = std::max(overall_, overall);
  Draw();
}

void CliProgress::SetStatus(const std::string& text) {
  // The statuses are the window's texts; on one line the phase says more.
  if (text.rfind("Calculations in progress", 0) == 0) {
    // A repeated status must not restart the phase: from_ would move up to the current position,
    // and later percentages would be scaled into what is left.
    if (phase_ != "comparing")
      SetPhase("comparing", std::max(overall_, from_), std::max(to_, 90));
  } else if (text.rfind("Writing SMF file", 0) == 0) {
    phase_ = "writing the SMF file";
    Draw();
  } else if (text.rfind("SMF File loaded", 0) != 0 && !text.empty()) {
    phase_ = FlatText(text);
    Draw();
  }
}

void CliProgress::SetPhase(const std::string& name, int from, int to) {
  if (check_)
    check_();
  phase_ = name;
  // Order matters: from_ is raised to the position reached, then to_ to at least from_. At 55, a
  // phase asked for as 40 to 50 becomes 55 to 55.
  from_ = std::clamp(from, overall_, 100);
  to_ = std::clamp(to, from_, 100);
  overall_ = from_;
  Draw();
}

void CliProgress::Draw() {
  if (!active_)
    return;
  const int filled = overall_ * kBarWidth / 100;
  std::string line = "\r\033[K" + label_;
  if (!phase_.empty())
    line += ": " + phase_;
  line += " [";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  line += "] " + std::to_string(overall_) + " %";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  shown_ = true;
}

void CliProgress::Clear() {
  if (!shown_)
    return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

std::string ElapsedText(std::chrono::steady_clock::time_point started) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return text;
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
  return EscapedControls(flat);
}

std::string EscapedControlsInLines(std::string_view text) {
  // Most blocks hold nothing to escape: they go out as they are.
  bool clean = true;
  for (std::size_t i = 0; i < text.size() && clean; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    clean = !((u < 0x20 || u == 0x7f) && u != '\n' && u != '\t' &&
              !(u == '\r' && i + 1 < text.size() && text[i + 1] == '\n'));
  }
  if (clean)
    return std::string(text);
  std::string shown;
  std::size_t start = 0;
  // The loop runs one step past the end so that a last line without a newline is written too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n')
      continue;
    std::string_view line = text.substr(start, i - start);
    const bool crlf = !line.empty() && line.back() == '\r';
    if (crlf)
      line.remove_suffix(1);
    shown += EscapedControls(line);
    if (crlf)
      shown += '\r';
    if (i < text.size())
      shown += '\n';
    start = i + 1;
  }
  return shown;
}

std::string EscapedControls(std::string_view text) {
  // A title or data value from the file may hold an escape sequence that
  // would retitle the terminal or plant a link: every control character
  // but the tab is shown as \xNN. Bytes above 127 stay (UTF-8 text).
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes above 127 are negative and would pass the < 0x20 test without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) {
      shown += "\\x";
      shown.push_back(kHex[u >> 4]);
      shown.push_back(kHex[u & 15]);
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

}  // namespace korvane::cli
