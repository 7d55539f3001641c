#include <cstdio>

#include "cli/Commands.h"

namespace korvane::cli {

int RunFind(const std::vector<std::string>& args) {
  std::fputs("korvane-dupes find: not available in this build\n", stderr);
  return 2;
}

}  // namespace korvane::cli
