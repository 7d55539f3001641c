#pragma once

// An input file held open for a whole run, so that a run that reads it
// several times reads one file, and a file changed under the run is noticed
// instead of mixing two versions (records numbered by one, removed from the
// other).
//
//   PinnedFile pin("data.sdf");
//   ScanSdf(pin.ReadPath()); ... RunAnalysis(...)   // every pass reads ReadPath()
//   pin.CheckUnchanged();                            // before an output is kept

#include <cstdint>
#include <string>

namespace korvane {

class PinnedFile {
 public:
  // Opens `path` for reading. Throws EInputError as TextFileReader does.
  explicit PinnedFile(const std::string& path);
  ~PinnedFile();
  PinnedFile(const PinnedFile&) = delete;
  PinnedFile& operator=(const PinnedFile&) = delete;

  const std::string& Path() const { return path_; }
  // A name that opens the very file held open (through its descriptor, where
  // the system offers that), even after another file took its name.
  const std::string& ReadPath() const { return readPath_; }

  // Whether the file still has the size and modification time it had when
  // it was opened, and `Path()` still names it.
  bool Unchanged() const;
  // Throws EInputError naming the file unless Unchanged().
  void CheckUnchanged() const;

 private:
  struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
  };

  std::string path_;
  std::string readPath_;
  int fd_ = -1;
  Identity pinned_;
};

}  // namespace korvane
