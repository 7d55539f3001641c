#include "core/WorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <zlib.h>

#include "core/EInputError.h"
#include "core/TemporaryPaths.h"

namespace korvane {

namespace {

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = tmp && *tmp ? tmp : "/tmp";
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  return root;
}

// zlib's message without the "<fd:3>: " it puts before it.
std::string GzipReason(gzFile gz) {
  int code = 0;
  std::string why = ::gzerror(gz, &code);
  if (why.rfind("<fd:", 0) == 0) {
    const std::size_t colon = why.find(": ");
    if (colon != std::string::npos)
      why.erase(0, colon + 2);
  }
  return why;
}

}  // namespace

bool IsGzipFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  unsigned char magic[2] = {0, 0};
  const bool gzip = ::read(fd, magic, 2) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
  ::close(fd);
  return gzip;
}

std::string WithoutGzipExt(const std::string& path) {
  if (path.size() > 3) {
    const std::string tail = path.substr(path.size() - 3);
    if (tail == ".gz" || tail == ".GZ" || tail == ".Gz" || tail == ".gZ")
      return path.substr(0, path.size() - 3);
  }
  return path;
}

bool IsOneTimeStream(const std::string& path) {
  if (path == "-")
    return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

WorkFolder::~WorkFolder() {
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  for (int slot : slots_)
    TemporaryPaths::Drop(slot);
}

const std::string& WorkFolder::Path() {
  for (int attempt = 0; path_.empty(); ++attempt) {
    const std::string folder = TempRoot() + "/korvane-dupes." + TemporaryPaths::RandomSuffix();
    const int slot = TemporaryPaths::Add(folder.c_str(), true);
    if (::mkdir(folder.c_str(), 0700) == 0) {
      path_ = folder;
      slots_.push_back(slot);
      break;
    }
    const int err = errno;
    TemporaryPaths::Drop(slot);
    if (err != EEXIST || attempt >= 100) {
      throw EInputError(TempRoot(), 0,
                        std::string("Cannot create a working folder: ") + std::strerror(err));
    }
  }
  return path_;
}

std::string WorkFolder::File(const std::string& name) {
  const std::string file = Path() + "/" + name;
  slots_.push_back(TemporaryPaths::Add(file.c_str(), false));
  return file;
}

std::string WorkFolder::Spool(const std::string& input, const std::string& name) {
  if (!IsOneTimeStream(input) && !IsGzipFile(input))
    return input;
  const std::string shown = input == "-" ? "<stdin>" : input;
  const int in = input == "-" ? ::dup(STDIN_FILENO) : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    throw EInputError(shown, 0, std::string("Cannot open file: ") + std::strerror(errno));
  // zlib reads plain data through unchanged, so one loop serves both.
  gzFile gz = ::gzdopen(in, "rb");
  if (!gz) {
    ::close(in);
    throw EInputError(shown, 0, "Cannot open file: not enough memory");
  }
  ::gzbuffer(gz, 1 << 17);

  std::string copy = File(name);
  for (int n = 2; ::access(copy.c_str(), F_OK) == 0; ++n)
    copy = File(std::to_string(n) + "-" + name);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int err = errno;
    ::gzclose(gz);
    throw EInputError(copy, 0, std::string("Cannot create file: ") + std::strerror(err));
  }
  std::string failure;
  std::string failedFile;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const int got = ::gzread(gz, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got == 0)
      break;
    if (got < 0) {
      int code = 0;
      ::gzerror(gz, &code);
      failure = code == Z_ERRNO ? std::string("Read error: ") + std::strerror(errno)
                                : "damaged compressed data: " + GzipReason(gz);
      failedFile = shown;
      break;
    }
    const char* p = buffer.data();
    std::size_t left = static_cast<std::size_t>(got);
    while (left > 0) {
      const ssize_t put = ::write(out, p, left);
      if (put < 0) {
        if (errno == EINTR)
          continue;
        failure = std::string("Write error: ") + std::strerror(errno);
        failedFile = copy;
        break;
      }
      p += put;
      left -= static_cast<std::size_t>(put);
    }
    if (!failure.empty())
      break;
  }
  // A gzip stream cut short reads as an early end: zlib says so only here.
  if (failure.empty()) {
    int code = 0;
    ::gzerror(gz, &code);
    if (code != Z_OK && code != Z_STREAM_END) {
      failure = "damaged compressed data: " + GzipReason(gz);
      failedFile = shown;
    }
  }
  ::gzclose(gz);
  if (::close(out) != 0 && failure.empty()) {
    failure = std::string("Write error: ") + std::strerror(errno);
    failedFile = copy;
  }
  if (!failure.empty()) {
    ::unlink(copy.c_str());
    throw EInputError(failedFile, 0, failure);
  }
  return copy;
}

}  // namespace korvane
