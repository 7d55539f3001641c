#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace korvane {

// Writes a text file whose every line ends with CR LF. The lines go to a
// temporary file beside the target; Commit() flushes it and renames it over
// the target, so a failed or cancelled run never leaves a truncated file
// under the final name. Without Commit() the temporary file is removed.
//
// Where the output name leads elsewhere:
//   - "-" is standard output, written directly;
//   - a symbolic link is followed: the temporary file goes beside the file it
//     points to, which is replaced, and the link stays;
//   - a FIFO, a device, or a path under /dev or /proc (/dev/stdout) is
//     written directly: there is nothing to rename over.
// A direct write cannot be taken back: a failed run leaves what it wrote.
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
  // The temporary file ("" for a direct write).
  const std::string& TempPath() const { return tempPath_; }
  // The file that Commit replaces: Path() with symbolic links followed.
  const std::string& TargetPath() const { return targetPath_; }

 private:
  [[noreturn]] void Fail(const std::string& what);
  void OpenDirect();
  void OpenTemporary();

  std::string path_;
  std::string targetPath_;
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  bool direct_ = false;
  bool committed_ = false;
  int tempSlot_ = -1;
};

// The file a path names once its symbolic links are followed, even when the
// last link points to a file that does not exist yet. Paths that are no link
// come back as given. Throws EInputError for a loop of links.
std::string FollowSymlinks(const std::string& path);

}  // namespace korvane
