#include "cli/ShownMessageSink.h"

#include <cstdio>

namespace korvane::cli {

void ShownMessageSink::Show(Kind kind, const std::string& caption, const std::string& text) {
  progress_.Clear();
  const char* prefix = kind == Kind::Warning ? "warning: " : kind == Kind::Error ? "error: " : "";
  const std::string body = caption.empty() ? FlatText(text) : caption + ": " + FlatText(text);
  std::fprintf(stderr, "%s\n", files_.Shown(prefix + body).c_str());
}

}  // namespace korvane::cli
