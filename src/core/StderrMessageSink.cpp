/*
 * Writes a message to stderr behind a prefix for warnings and errors, leaving out the caption and
 * its colon when the caption is empty.
 */
#include "core/StderrMessageSink.h"

#include <cstdio>

namespace korvane {

void StderrMessageSink::Show(Kind kind, const std::string& caption, const std::string& text) {
  std::string flat;
  flat.reserve(text.size());
  for (char c : text) {
    // Dropping "\r" makes a "\r\n" pair one space, not two.
    if (c == '\r')
      continue;
    flat.push_back(c == '\n' ? ' ' : c);
  }
  const char* prefix = kind == Kind::Warning ? "warning: " : kind == Kind::Error ? "error: " : "";
  if (caption.empty()) {
    std::fprintf(stderr, "%s%s\n", prefix, flat.c_str());
  } else {
    std::fprintf(stderr, "%s%s: %s\n", prefix, caption.c_str(), flat.c_str());
  }
}

}  // namespace korvane
