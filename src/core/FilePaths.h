#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Replaces the extension of a path: the part of the file name from its last
// "." on (a "." in a folder name does not count) gives way to newExtension;
// a name without "." gets newExtension appended. data.sdf + ".SMF" gives
// data.SMF, data + ".SMF" gives data.SMF.
std::string ChangeFileExt(std::string_view path, std::string_view newExtension);

// The folder part of a path ("" when there is none), without the last separator.
std::string ExtractFileDir(std::string_view path);

// Whether something that is not a folder exists under `path` (links followed).
bool FileExists(const std::string& path);

}  // namespace korvane
