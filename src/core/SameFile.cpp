/*
 * Decides whether writing an output would hit one of the inputs, to be asked before the output is
 * opened. Existing files are compared by identity, and paths are compared only when at least one
 * stat fails.
 */
#include "core/SameFile.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/EInputError.h"
#include "core/TextFileWriter.h"

namespace korvane {

namespace {

std::filesystem::path Normalized(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A link whose target does not exist yet would be written at that target.
  fs::path p = fs::absolute(FollowSymlinks(path), ec);
  // The error-code overloads do not throw for filesystem errors; a failed step falls back to a
  // plainer form of the path.
  if (ec)
    p = path;
  fs::path resolved = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : resolved;
}

}  // namespace

bool IsSameFile(const std::string& output, const std::string& input) {
  if (output.empty() || input.empty() || output == "-" || input == "-")
    return false;
  struct stat a {};
  struct stat b {};
  const bool outputExists = ::stat(output.c_str(), &a) == 0;
  const bool inputExists = ::stat(input.c_str(), &b) == 0;
  // Once both exist this answer is final: two hard links have different paths but one inode, which
  // a path comparison would miss.
  if (outputExists && inputExists)
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // With /w as the current folder and no links, a missing "./sub/../a.sdf" becomes "/w/a.sdf".
  return Normalized(output) == Normalized(input);
}

void RefuseOverwritingInput(const std::string& output, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (IsSameFile(output, input)) {
      throw EInputError("", 0,
                        "Refused to write " + output + ": it is the input file " + input +
                            ". Nothing was written.");
    }
  }
}

}  // namespace korvane
