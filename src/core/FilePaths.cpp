/*
 * Cuts and joins '/'-separated paths as plain text; only the existence test touches the file
 * system.
 */
#include "core/FilePaths.h"

#include <sys/stat.h>

namespace korvane {

namespace {
size_t LastSeparator(std::string_view path) {
  return path.find_last_of('/');
}
}  // namespace

std::string ChangeFileExt(std::string_view path, std::string_view newExtension) {
  size_t sep = LastSeparator(path);
  size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
  size_t dot = path.find_last_of('.');
  std::string result;
  // In "a.b/data" the last dot is at 1 but the name starts at 4, so nothing is cut.
  if (dot != std::string_view::npos && dot >= nameStart) {
    result.assign(path.substr(0, dot));
  } else {
    result.assign(path);
  }
  result.append(newExtension);
  return result;
}

std::string ExtractFileDir(std::string_view path) {
  size_t sep = LastSeparator(path);
  if (sep == std::string_view::npos)
    return {};
  // For "/data" the cut below would give "", which stands for no folder.
  if (sep == 0)
    return "/";
  return std::string(path.substr(0, sep));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace korvane
