#include "cli/NormalizeOption.h"

#include "cli/CliArgs.h"

namespace korvane::cli {

bool TakeNormalizeOption(std::vector<std::string>& args) {
  bool given = false;
  std::vector<std::string> rest;
  rest.reserve(args.size());
  bool optionsEnded = false;
  for (std::string& a : args) {
    if (a == "--")
      optionsEnded = true;
    if (!optionsEnded && a.rfind("--normalize=", 0) == 0)
      throw CliUsageError("--normalize takes no value");
    if (!optionsEnded && a == "--normalize") {
      if (given)
        throw CliUsageError("--normalize is given twice");
      given = true;
      continue;
    }
    rest.push_back(std::move(a));
  }
  args.swap(rest);
  return given;
}

}  // namespace korvane::cli
