#pragma once

#include <QGuiApplication>
#include <memory>

#include "cli/CommandFiles.h"

namespace korvane::cli {

// Painting needs a QGuiApplication for its fonts; without a display the
// offscreen platform draws exactly the same pixels. Returns null when one
// exists already. Qt's runtime folder goes to the command's work folder when
// none is set, so nothing stays behind in /tmp.
std::unique_ptr<QGuiApplication> EnsureGuiApplication(CommandFiles& files);

}  // namespace korvane::cli
