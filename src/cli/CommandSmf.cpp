#include <cstdio>

#include "cli/Commands.h"

namespace korvane::cli {

int RunSmf(const std::vector<std::string>& args) {
  std::fputs("korvane-dupes smf: not available in this build\n", stderr);
  return 2;
}

}  // namespace korvane::cli
