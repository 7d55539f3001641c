/*
 * Writes either straight to an existing stream or device, or to a temporary file that Commit
 * renames over the target. The constructor picks the way and records it in direct_; Write and
 * WriteLine then use file_ without caring which it is. Commit has to be the last step: the
 * destructor hands an uncommitted writer to Abandon, which closes the stream and removes the
 * temporary file. Failures during writing go through Fail, which cleans up in the same way before
 * it throws.
 */
#include "core/TextFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/EInputError.h"
#include "core/TemporaryPaths.h"

namespace korvane {

namespace {

std::string Reason(int err) {
  return std::strerror(err);
}

// Names of this process's own descriptors and of devices: opened as they are,
// never replaced by a renamed file.
bool IsSystemPath(const std::string& path) {
  // Searching backwards from position 0 can match there alone, so this is a prefix test.
  return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

}  // namespace

std::string FollowSymlinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current = path;
  // The kernel's own limit on links followed in one lookup.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return current.string();
    std::error_code ec;
    const fs::path target = fs::read_symlink(current, ec);
    if (ec)
      return current.string();
    // A relative target counts from the folder of the link: "out/a" pointing to "b.txt" gives
    // "out/b.txt".
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  throw EInputError(path, 0, "Cannot create file: too many levels of symbolic links");
}

TextFileWriter::TextFileWriter(const std::string& path) : path_(path) {
  if (path == "-") {
    // A duplicate, so that closing file_ leaves the process's own standard output open.
    const int fd = ::dup(STDOUT_FILENO);
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!file_) {
      if (fd >= 0)
        ::close(fd);
      throw EInputError("-", 0, "Cannot write to standard output: " + Reason(errno));
    }
    direct_ = true;
    targetPath_ = path;
    return;
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode))
    throw EInputError(path, 0, "Cannot create file: it is a folder");
  if (IsSystemPath(path) || (exists && !S_ISREG(st.st_mode))) {
    targetPath_ = path;
    OpenDirect();
    return;
  }
  targetPath_ = FollowSymlinks(path);
  OpenTemporary();
  // A file that is replaced keeps its permissions.
  if (exists)
    ::fchmod(::fileno(file_), st.st_mode & 07777);
}

void TextFileWriter::OpenDirect() {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    if (fd >= 0)
      ::close(fd);
    throw EInputError(path_, 0, "Cannot create file: " + Reason(err));
  }
  direct_ = true;
}

void TextFileWriter::OpenTemporary() {
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    // Beside the target, hence on the same file system, which rename needs.
    tempPath_ = targetPath_ + ".tmp-" + TemporaryPaths::RandomSuffix();
    // Registered before the file exists, so a signal between the two steps leaves nothing behind.
    tempSlot_ = TemporaryPaths::Add(tempPath_.c_str(), false);
    // The usual mode of a new file: 0666 less the umask.
    fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      TemporaryPaths::Drop(tempSlot_);
      tempSlot_ = -1;
      tempPath_.clear();
      // O_EXCL refuses a name in use; that case gets a new suffix, up to 101 tries, while other
      // errors end the loop at once.
      if (err != EEXIST || attempt >= 100)
        throw EInputError(path_, 0, "Cannot create file: " + Reason(err));
    }
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    Abandon();
    throw EInputError(path_, 0, "Cannot create file: " + Reason(err));
  }
}

TextFileWriter::~TextFileWriter() {
  if (!committed_)
    Abandon();
}

void TextFileWriter::Fail(const std::string& what) {
  // Saved first, since the closing and unlinking in Abandon can overwrite errno.
  int err = errno;
  Abandon();
  throw EInputError(path_, 0, what + ": " + Reason(err));
}

void TextFileWriter::Write(std::string_view bytes) {
  if (!file_)
    throw EInputError(path_, 0, "Write error: file is closed");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    Fail("Write error");
  }
}

void TextFileWriter::WriteLine(std::string_view line) {
  Write(line);
  Write("\r\n");
}

void TextFileWriter::Commit() {
  if (!file_)
    throw EInputError(path_, 0, "Write error: file is closed");
  if (std::fflush(file_) != 0)
    Fail("Write error");
  if (std::fclose(file_) != 0) {
    // fclose gives up the stream even when it fails, so Abandon must not close it a second time.
    file_ = nullptr;
    Fail("Write error");
  }
  file_ = nullptr;
  // The data is flushed and closed by now, so the target name receives a complete file. If the
  // rename fails, committed_ is still false and Abandon removes the temporary file.
  if (!direct_ && std::rename(tempPath_.c_str(), targetPath_.c_str()) != 0)
    Fail("Cannot replace file");
  committed_ = true;
  TemporaryPaths::Drop(tempSlot_);
  tempSlot_ = -1;
}

// Can be called repeatedly, as after Fail and then the destructor: the stream and the path are
// cleared once handled. After Commit, committed_ keeps it from unlinking the old temporary name.
void TextFileWriter::Abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!committed_ && !tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  TemporaryPaths::Drop(tempSlot_);
  tempSlot_ = -1;
}

}  // namespace korvane
