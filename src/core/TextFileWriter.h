#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvane {

// Writes a text file whose every line ends with CR LF. The lines go to a
// temporary file beside the target; Commit() flushes it and renames it over
// the target, so a failed or cancelled run never leaves a truncated file
// under the final name. Without Commit() the temporary file is removed.
class TextFileWriter {
 public:
  explicit TextFileWriter(const std::string& path);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void WriteLine(std::string_view line);
  // Raw bytes, no line ending added (for callers that build whole blocks).
  void Write(std::string_view bytes);
  void Commit();
  // Drops the temporary file now; the target stays as it was.
  void Abandon();

  const std::string& Path() const { return path_; }
  const std::string& TempPath() const { return tempPath_; }

 private:
  [[noreturn]] void Fail(const std::string& what);

  std::string path_;
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace korvane
