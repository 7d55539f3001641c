#include "core/TemporaryPaths.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>

namespace korvane {

namespace {

// A run registers a handful of paths at a time (the work folder, its files,
// the temporary files of the writers running at once).
constexpr int kSlots = 128;
constexpr std::size_t kPathBytes = 4096;

enum SlotState : int { kFree = 0, kFilling = 1, kFile = 2, kFolder = 3 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};

Slot g_slots[kSlots];

void OnSignal(int signal) {
  TemporaryPaths::RemoveAllNow();
  // Ends the process by the same signal once the handler returns (it is
  // blocked until then), as if no handler had been installed.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

int TemporaryPaths::Add(const char* path, bool folder) {
  const std::size_t length = std::strlen(path);
  if (length == 0 || length >= kPathBytes)
    return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(g_slots[i].path, path, length + 1);
      g_slots[i].state.store(folder ? kFolder : kFile, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void TemporaryPaths::Drop(int slot) {
  if (slot >= 0 && slot < kSlots)
    g_slots[slot].state.store(kFree, std::memory_order_release);
}

std::string TemporaryPaths::RandomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random(std::random_device{}() ^
                                      (static_cast<std::uint64_t>(::getpid()) << 32));
  std::string suffix(6, 'x');
  for (char& c : suffix)
    c = kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

void TemporaryPaths::RemoveAllNow() {
  for (Slot& s : g_slots) {
    if (s.state.load(std::memory_order_acquire) == kFile)
      ::unlink(s.path);
  }
  // Folders after their files; a folder that held another empties on a
  // later pass.
  for (int pass = 0; pass < 4; ++pass) {
    for (Slot& s : g_slots) {
      if (s.state.load(std::memory_order_acquire) == kFolder)
        ::rmdir(s.path);
    }
  }
}

void TemporaryPaths::InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    // A signal the caller's parent chose to ignore stays ignored (nohup).
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace korvane
