#include <cstdio>

#include "cli/Commands.h"

namespace korvane::cli {

int RunClean(const std::vector<std::string>& args) {
  std::fputs("korvane-dupes clean: not available in this build\n", stderr);
  return 2;
}

}  // namespace korvane::cli
