#include <cstdio>

#include "cli/Commands.h"

namespace korvane::cli {

int RunDepict(const std::vector<std::string>& args) {
  std::fputs("korvane-dupes depict: not available in this build\n", stderr);
  return 2;
}

}  // namespace korvane::cli
