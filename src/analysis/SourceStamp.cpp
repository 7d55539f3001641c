// What a collection index remembers of each SD file it was made from.
#include "analysis/SourceStamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/EInputError.h"
#include "fragments/FragmentCountKey.h"

namespace korvane {

SourceStamp SourceStamp::Of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw EInputError(path, 0, std::string("cannot read the file: ") + std::strerror(errno));
  SourceStamp stamp;
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.modifiedNs =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  constexpr std::int64_t kEnd = 64 * 1024;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw EInputError(path, 0, "cannot open the file");
  // Sized from the stat result, so a file that has shrunk since then gives a short read, which
  // sets the stream's fail state.
  std::string bytes(static_cast<std::size_t>(std::min(stamp.size, kEnd)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (stamp.size > kEnd) {
    // The tail never starts before the head ends: a 100 KiB file adds its last 36 KiB and is
    // hashed whole, a 200 KiB file adds the bytes from 136 KiB on.
    const std::int64_t from = std::max(kEnd, stamp.size - kEnd);
    std::string tail(static_cast<std::size_t>(stamp.size - from), '\0');
    in.seekg(from);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    bytes += tail;
  }
  // One test covers both reads, as a failure in the first one sticks.
  if (!in)
    throw EInputError(path, 0, "cannot read the file");
  std::uint64_t low = 0, high = 0;
  FragmentCountKey::Hash128(bytes, low, high);
  // Two zero-padded halves of 16 digits and the closing null.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  stamp.hash = text;
  return stamp;
}

// Time comes last, so it is named when size and hashed ends agree, as after a mere touch.
std::string SourceStamp::DifferenceTo(const SourceStamp& now) const {
  if (size != now.size)
    return "its size";
  if (hash != now.hash)
    return "its content";
  if (modifiedNs != now.modifiedNs)
    return "its modification time";
  return "";
}

}  // namespace korvane
