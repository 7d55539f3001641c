#pragma once

#include <string>
#include <vector>

namespace korvane {

// A private folder for the working files of one command-line run (the
// fragment list, the SMF file nobody asked for, an input read from a pipe),
// made on first use under $TMPDIR (or /tmp) with mode 0700 and removed with
// everything in it when the object goes, or when a signal ends the process
// (TemporaryPaths).
//
//   WorkFolder work;
//   request.smfPath = work.File("data.SMF");
class WorkFolder {
 public:
  WorkFolder() = default;
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // A path for a file of this name inside the folder (the folder is made on
  // the first call; EInputError when it cannot be). The file itself is not
  // created; whoever writes it there leaves it for the folder's removal.
  std::string File(const std::string& name);

  // The folder, made now if it was not yet (EInputError when it cannot be).
  const std::string& Path();

  // The path to read `input` from, again and again and at any offset: a
  // stream that can be read only once (standard input for "-", a FIFO, a
  // device) and a gzip-compressed file are copied, decompressed, into a file
  // of the folder named `name` (a name already taken gets a number); a plain
  // regular file's path comes back unchanged. EInputError names `input` when
  // it cannot be read or its compressed data is damaged.
  std::string Spool(const std::string& input, const std::string& name);

 private:
  std::string path_;
  std::vector<int> slots_;
};

// True when the file starts with the gzip signature (1f 8b), whatever its name.
bool IsGzipFile(const std::string& path);

// `path` without a final ".gz" (any case): the name its content would have.
std::string WithoutGzipExt(const std::string& path);

// True when `path` is "-" or names something that is not a regular file or a
// folder (a FIFO, a device, a socket): a stream that may be read only once.
bool IsOneTimeStream(const std::string& path);

}  // namespace korvane
