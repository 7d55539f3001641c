/*
 * Prepares the environment that Qt reads as it starts, then builds the application object, so both
 * setenv calls must come before the constructor. A variable that is already set is left alone.
 */
#include "cli/GuiApplication.h"

#include <cstdlib>

namespace korvane::cli {

std::unique_ptr<QGuiApplication> EnsureGuiApplication(CommandFiles& files) {
  if (QGuiApplication::instance() != nullptr)
    return nullptr;
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
    setenv("XDG_RUNTIME_DIR", files.WorkPath().c_str(), 1);
  const bool haveDisplay =
      std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!haveDisplay && std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Static, because QGuiApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "korvane-dupes";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace korvane::cli
