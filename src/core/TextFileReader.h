#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvane {

// Reads a text file line by line. Lines may end in CR LF or LF (a lone CR at
// the end of a line is part of the line ending); the last line need not end
// with one. Keeps the 1-based number of the line last read so errors can
// point at it. Failures raise EInputError naming the file.
class TextFileReader {
 public:
  explicit TextFileReader(const std::string& path);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Next line without its ending; false at the end of the file.
  bool ReadLine(std::string& line);

  // Back to the first line (line number 0 again).
  void Rewind();

  // Jumps to a byte offset that starts a line, with the number that line has.
  void Seek(std::uint64_t offset, long long lineNumber);

  // Byte offset of the next line to be read.
  std::uint64_t Offset() const { return offset_; }
  long long LineNumber() const { return lineNumber_; }
  const std::string& Path() const { return path_; }
  bool AtEnd();

  // Size of the file in bytes as seen when it was opened.
  std::uint64_t Size() const { return size_; }

 private:
  bool Fill();

  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  // How much the next Fill reads: a seek to a record elsewhere in the file
  // reads a page first, as most such reads want one record, not 64 KiB.
  size_t fillSize_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  std::uint64_t offset_ = 0;
  std::uint64_t size_ = 0;
  long long lineNumber_ = 0;
};

}  // namespace korvane
