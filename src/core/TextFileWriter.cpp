#include "core/TextFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/EInputError.h"

namespace korvane {

TextFileWriter::TextFileWriter(const std::string& path) : path_(path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw EInputError(path, 0, "Cannot create file: it is a folder");
  }
  std::string pattern = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0)
    throw EInputError(path, 0, "Cannot create file: " + std::string(std::strerror(errno)));
  // mkstemp makes the file 0600; a result file should get the usual mode.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  tempPath_ = pattern;
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    int err = errno;
    ::close(fd);
    ::unlink(tempPath_.c_str());
    throw EInputError(path, 0, "Cannot create file: " + std::string(std::strerror(err)));
  }
}

TextFileWriter::~TextFileWriter() {
  if (!committed_)
    Abandon();
}

void TextFileWriter::Fail(const std::string& what) {
  int err = errno;
  Abandon();
  throw EInputError(path_, 0, what + ": " + std::string(std::strerror(err)));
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
    file_ = nullptr;
    Fail("Write error");
  }
  file_ = nullptr;
  if (std::rename(tempPath_.c_str(), path_.c_str()) != 0)
    Fail("Cannot replace file");
  committed_ = true;
}

void TextFileWriter::Abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!committed_ && !tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}

}  // namespace korvane
