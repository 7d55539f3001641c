/*
 * Prints messages as single stderr lines, flattened and with their paths rewritten for display,
 * but cuts short a long series of normalization messages.
 */
#include "cli/ShownMessageSink.h"

#include <cstdio>

#include "fragments/NormalizationStep.h"

namespace korvane::cli {

void ShownMessageSink::Show(Kind kind, const std::string& caption, const std::string& text) {
  // The count rises only for this caption. Messages 1 to 20 are printed in full, the 21st is
  // replaced by the note below, and later ones are dropped.
  if (caption == NormalizationStep::kCaption &&
      ++normalizationWarnings_ > kShownNormalizationWarnings) {
    if (normalizationWarnings_ == kShownNormalizationWarnings + 1) {
      progress_.Clear();
      std::fprintf(stderr,
                   "warning: %s: more records could not be normalized; the summary counts them "
                   "all\n",
                   NormalizationStep::kCaption);
    }
    return;
  }
  progress_.Clear();
  const char* prefix = kind == Kind::Warning ? "warning: " : kind == Kind::Error ? "error: " : "";
  const std::string body = caption.empty() ? FlatText(text) : caption + ": " + FlatText(text);
  std::fprintf(stderr, "%s\n", files_.Shown(prefix + body).c_str());
}

}  // namespace korvane::cli
