#include "core/WorkFolder.h"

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

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = tmp && *tmp ? tmp : "/tmp";
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  return root;
}

}  // namespace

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
  if (path_.empty()) {
    std::string pattern = TempRoot() + "/korvane-dupes.XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      throw EInputError(TempRoot(), 0,
                        std::string("Cannot create a working folder: ") + std::strerror(errno));
    }
    path_ = pattern;
    slots_.push_back(TemporaryPaths::Add(path_.c_str(), true));
  }
  return path_;
}

std::string WorkFolder::File(const std::string& name) {
  const std::string file = Path() + "/" + name;
  slots_.push_back(TemporaryPaths::Add(file.c_str(), false));
  return file;
}

std::string WorkFolder::Spool(const std::string& input, const std::string& name) {
  if (!IsOneTimeStream(input))
    return input;
  const std::string shown = input == "-" ? "<stdin>" : input;
  int in = STDIN_FILENO;
  if (input != "-") {
    in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
      throw EInputError(shown, 0, std::string("Cannot open file: ") + std::strerror(errno));
  }
  const std::string copy = File(name);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int err = errno;
    if (in != STDIN_FILENO)
      ::close(in);
    throw EInputError(copy, 0, std::string("Cannot create file: ") + std::strerror(err));
  }
  std::string failure;
  std::string failedFile;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0)
      break;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      failure = std::string("Read error: ") + std::strerror(errno);
      failedFile = shown;
      break;
    }
    const char* p = buffer.data();
    ssize_t left = got;
    while (left > 0) {
      const ssize_t put = ::write(out, p, static_cast<std::size_t>(left));
      if (put < 0) {
        if (errno == EINTR)
          continue;
        failure = std::string("Write error: ") + std::strerror(errno);
        failedFile = copy;
        break;
      }
      p += put;
      left -= put;
    }
    if (!failure.empty())
      break;
  }
  if (::close(out) != 0 && failure.empty()) {
    failure = std::string("Write error: ") + std::strerror(errno);
    failedFile = copy;
  }
  if (in != STDIN_FILENO)
    ::close(in);
  if (!failure.empty())
    throw EInputError(failedFile, 0, failure);
  return copy;
}

}  // namespace korvane
