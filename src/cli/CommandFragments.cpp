#include <cstdio>

#include "cli/Commands.h"

namespace korvane::cli {

int RunFragments(const std::vector<std::string>& args) {
  std::fputs("korvane-dupes fragments: not available in this build\n", stderr);
  return 2;
}

}  // namespace korvane::cli
