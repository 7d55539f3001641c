#pragma once
// What a collection index remembers of each SD file it was made from, so that
// a source rewritten, cut short or replaced since is noticed before its
// records are reported.

#include <cstdint>
#include <string>

namespace korvane {

// The size, modification time and a hash of the first and last 64 KiB of a
// file: cheap on a file of many gigabytes, and a change of the size or time
// (or, when both are kept, of either end) tells that the records the index
// holds may no longer be there.
struct SourceStamp {
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // since the epoch
  std::string hash;             // 32 hex digits

  // The stamp of `path` now; EInputError naming it when it cannot be read.
  static SourceStamp Of(const std::string& path);
  // "" when `now` is this stamp, else what differs ("its size", "its
  // modification time", "its content").
  std::string DifferenceTo(const SourceStamp& now) const;
};

}  // namespace korvane
