/*
 * Hands out a text file one line at a time through a buffer that Fill refills, with pos_ and end_
 * marking its unread part. offset_ and lineNumber_ move along with the lines consumed, not with
 * the blocks read, so Offset() can be given back to Seek later. ReadLine joins pieces of a line
 * that spans several fills. NUL bytes, overlong lines and read failures end in exceptions that
 * name the file.
 */
#include "core/TextFileReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/EInputError.h"
#include "core/TextContent.h"

namespace korvane {

namespace {
constexpr size_t kBufferSize = 1 << 16;
constexpr size_t kFirstFillAfterSeek = 1 << 12;
}

TextFileReader::TextFileReader(const std::string& path)
    : path_(path), buffer_(kBufferSize), fillSize_(kBufferSize) {
  struct stat st {};
  // Checked ahead of fopen, because opening a folder for reading can succeed and fail later at the
  // first read.
  if (::stat(path.c_str(), &st) != 0) {
    int err = errno;
    throw EInputError(
        path, 0,
        err == ENOENT ? "File not found" : "Cannot open file: " + std::string(std::strerror(err)));
  }
  if (S_ISDIR(st.st_mode))
    throw EInputError(path, 0, "Is a folder, not a file");
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    throw EInputError(path, 0, "Cannot open file: " + std::string(std::strerror(errno)));
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
}

TextFileReader::~TextFileReader() {
  if (file_)
    std::fclose(file_);
}

bool TextFileReader::Fill() {
  if (pos_ < end_)
    return true;
  size_t got = std::fread(buffer_.data(), 1, fillSize_, file_);
  // The short read holds for one fill after a seek; sequential reading goes on with full blocks.
  fillSize_ = buffer_.size();
  // fread gives 0 both at the end of the file and on an error; ferror tells them apart.
  if (got == 0) {
    if (std::ferror(file_)) {
      throw EInputError(path_, lineNumber_ + 1, "Read error: " + std::string(std::strerror(errno)));
    }
    return false;
  }
  // A NUL byte ends the reading: the rest is no text, however long it runs.
  if (const void* nul = std::memchr(buffer_.data(), '\0', got)) {
    // Earlier bytes are consumed by now, so offset_ belongs to buffer_[0]: with offset_ 65536 and
    // a NUL at index 10, the error names byte 65546.
    throw BinaryDataError(path_,
                          offset_ + static_cast<std::uint64_t>(static_cast<const char*>(nul) -
                                                               buffer_.data()));
  }
  pos_ = 0;
  end_ = got;
  return true;
}

bool TextFileReader::AtEnd() {
  // May read a block ahead, and so may throw, but leaves Offset() and LineNumber() as they are.
  return !Fill();
}

bool TextFileReader::ReadLine(std::string& line) {
  line.clear();
  if (!Fill())
    return false;
  for (;;) {
    const char* start = buffer_.data() + pos_;
    const void* nl = std::memchr(start, '\n', end_ - pos_);
    if (nl) {
      size_t len = static_cast<const char*>(nl) - start;
      line.append(start, len);
      if (line.size() > kMaxLineBytes + 1)  // + the CR of a CR LF
        throw LineTooLongError(path_, lineNumber_ + 1);
      pos_ += len + 1;
      // Counts the LF as well: for "ab\r\n", len is 3 and the offset grows by 4.
      offset_ += len + 1;
      break;
    }
    line.append(start, end_ - pos_);
    offset_ += end_ - pos_;
    pos_ = end_;
    // Checked after each block, so a file without line feeds cannot fill the memory.
    if (line.size() > kMaxLineBytes + 1)
      throw LineTooLongError(path_, lineNumber_ + 1);
    if (!Fill())
      break;
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  // Catches a line that used the extra byte for something other than a CR.
  if (line.size() > kMaxLineBytes)
    throw LineTooLongError(path_, lineNumber_ + 1);
  ++lineNumber_;
  return true;
}

void TextFileReader::Rewind() {
  Seek(0, 0);
}

void TextFileReader::Seek(std::uint64_t offset, long long lineNumber) {
  // Ahead within the bytes read already: as if the lines between were read.
  if (offset >= offset_ && offset - offset_ < end_ - pos_) {
    pos_ += static_cast<size_t>(offset - offset_);
    offset_ = offset;
    lineNumber_ = lineNumber;
    return;
  }
  fillSize_ = kFirstFillAfterSeek;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    throw EInputError(path_, 0, "Seek error: " + std::string(std::strerror(errno)));
  }
  // Drops the buffered bytes; otherwise the next Fill would serve them as if they came from the
  // new offset.
  pos_ = end_ = 0;
  offset_ = offset;
  lineNumber_ = lineNumber;
}

}  // namespace korvane
