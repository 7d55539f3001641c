/*
 * Holds an input open and remembers its device, inode, size and modification time, so that a later
 * check can tell whether it is still the same file. The constructor takes this record from the
 * descriptor and picks the name that later passes should open. The check compares the descriptor
 * with the record, then the original name with the descriptor. The descriptor name works only
 * while the object lives, so the object must outlast every pass that opens a file by it.
 */
#include "core/PinnedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/EInputError.h"

namespace korvane {

namespace {

bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

PinnedFile::PinnedFile(const std::string& path) : path_(path), readPath_(path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    throw EInputError(path, 0,
                      err == ENOENT ? "File not found"
                                    : "Cannot open file: " + std::string(std::strerror(err)));
  }
  // Opening a folder read-only would succeed, so it has to be refused here.
  if (S_ISDIR(st.st_mode))
    throw EInputError(path, 0, "Is a folder, not a file");
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    throw EInputError(path, 0, "Cannot open file: " + std::string(std::strerror(errno)));
  // Asks the descriptor again instead of using the first stat, because the name may have come to
  // lead to another file before the open.
  struct stat held {};
  if (::fstat(fd_, &held) != 0) {
    // Saved before close can overwrite errno. The close is done by hand because a constructor that
    // throws never runs its destructor.
    const int err = errno;
    ::close(fd_);
    throw EInputError(path, 0, "Cannot open file: " + std::string(std::strerror(err)));
  }
  pinned_ = {static_cast<std::uint64_t>(held.st_dev), static_cast<std::uint64_t>(held.st_ino),
             static_cast<std::int64_t>(held.st_size), static_cast<std::int64_t>(held.st_mtim.tv_sec),
             static_cast<std::int64_t>(held.st_mtim.tv_nsec)};
  // Every later pass opens the descriptor's file, not whatever the name
  // leads to by then.
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd_);
  struct stat through {};
  // The descriptor name is used only if it leads to the same inode; without a usable /proc,
  // readPath_ stays the path as given.
  if (::stat(byDescriptor.c_str(), &through) == 0 && through.st_dev == held.st_dev &&
      through.st_ino == held.st_ino)
    readPath_ = byDescriptor;
}

PinnedFile::~PinnedFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool PinnedFile::Unchanged() const {
  struct stat now {};
  if (::fstat(fd_, &now) != 0)
    return false;
  // Starts as a copy and gets the five recorded values, so both sides are compared in the system's
  // own types.
  struct stat pinned = now;
  pinned.st_dev = static_cast<dev_t>(pinned_.device);
  pinned.st_ino = static_cast<ino_t>(pinned_.inode);
  pinned.st_size = static_cast<off_t>(pinned_.size);
  pinned.st_mtim.tv_sec = static_cast<time_t>(pinned_.modifiedSeconds);
  pinned.st_mtim.tv_nsec = static_cast<long>(pinned_.modifiedNanoseconds);
  if (!SameIdentity(now, pinned))
    return false;
  // Replaced under its name (a new file renamed over it, or removed).
  struct stat named {};
  return ::stat(path_.c_str(), &named) == 0 && named.st_dev == now.st_dev &&
         named.st_ino == now.st_ino;
}

void PinnedFile::CheckUnchanged() const {
  if (!Unchanged()) {
    throw EInputError(path_, 0,
                      "the file changed while it was being read (its size, its modification "
                      "time or the file under its name is not what it was when the run began); "
                      "nothing was written: run again once the file stays as it is");
  }
}

}  // namespace korvane
