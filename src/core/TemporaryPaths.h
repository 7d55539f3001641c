#pragma once

#include <string>

namespace korvane {

// The files and folders a run has made for itself and must not leave behind
// when a signal ends the process: temporary files that become results on
// rename, and the command line's private work folder.
//
// This is process-wide on purpose: a signal handler can reach nothing else.
// Registration is lock-free, and the handler only reads fixed slots and calls
// unlink/rmdir, which are safe inside a handler.
//
//   const int slot = TemporaryPaths::Add(tempName, false);
//   ... write, rename ...
//   TemporaryPaths::Drop(slot);
class TemporaryPaths {
 public:
  // Registers a path (a folder: removed after every file); returns its slot,
  // or -1 when the path is too long or every slot is taken (the path is then
  // only removed by its owner, as before).
  static int Add(const char* path, bool folder);
  // Forgets a slot (-1 is ignored); the owner has removed or kept the path.
  static void Drop(int slot);

  // Six random letters and digits for a new temporary name. A path is
  // registered before it is created, so a signal can never fall between the
  // two and leave it behind; hence names of our own instead of mkstemp's.
  static std::string RandomSuffix();

  // Removes every registered file, then every registered folder. Safe in a
  // signal handler.
  static void RemoveAllNow();

  // SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the registered paths, then end
  // the process by the same signal, so the shell sees the usual 128+signal.
  static void InstallSignalHandlers();
};

}  // namespace korvane
