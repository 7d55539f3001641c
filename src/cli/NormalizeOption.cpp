/*
 * Takes a valueless flag out of an argument vector in place and reports whether it was there; the
 * other arguments keep their order.
 */
#include "cli/NormalizeOption.h"

#include "cli/CliArgs.h"

namespace korvane::cli {

bool TakeNormalizeOption(std::vector<std::string>& args) {
  return TakeFlag(args, "--normalize");
}

bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  bool given = false;
  std::vector<std::string> rest;
  rest.reserve(args.size());
  bool optionsEnded = false;
  for (std::string& a : args) {
    if (a == "--")
      optionsEnded = true;
    if (!optionsEnded && a.rfind(flag + "=", 0) == 0)
      throw CliUsageError(flag + " takes no value");
    if (!optionsEnded && a == flag) {
      if (given)
        throw CliUsageError(flag + " is given twice");
      given = true;
      continue;
    }
    // A "--" is passed on as well, so the command's own parser still sees where the options end.
    rest.push_back(std::move(a));
  }
  args.swap(rest);
  return given;
}

}  // namespace korvane::cli
