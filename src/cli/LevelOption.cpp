/*
 * Picks options out of an argument vector in place, so that a later parser sees only what is left,
 * in its old order. TakeLevelOption runs TakeFlag once for each level word and counts the hits,
 * while TakeValues collects an option that may repeat. A "--" standing as an argument of its own
 * ends the matching.
 */
#include "cli/LevelOption.h"

#include "cli/CliArgs.h"

namespace korvane::cli {

std::optional<MatchingLevel> TakeLevelOption(std::vector<std::string>& args) {
  std::optional<MatchingLevel> level;
  int given = 0;
  if (TakeFlag(args, "--as-written")) {
    level = MatchingLevel::AsWritten;
    ++given;
  }
  if (TakeFlag(args, "--normalize")) {
    level = MatchingLevel::Structure;
    ++given;
  }
  if (TakeFlag(args, "--parent")) {
    level = MatchingLevel::Parent;
    ++given;
  }
  if (given > 1)
    throw CliUsageError("--as-written, --normalize and --parent exclude each other");
  return level;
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
    // The "--" itself is kept, so the next call over the same vector stops at the same place.
    rest.push_back(std::move(a));
  }
  args.swap(rest);
  return given;
}

std::vector<std::string> TakeValues(std::vector<std::string>& args, const std::string& option) {
  std::vector<std::string> values;
  std::vector<std::string> rest;
  rest.reserve(args.size());
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string& a = args[i];
    if (a == "--")
      optionsEnded = true;
    if (!optionsEnded && a == option) {
      if (i + 1 >= args.size())
        throw CliUsageError(option + " needs a value");
      // The next argument is the value whatever it looks like, even "--", which then does not end
      // the options.
      values.push_back(std::move(args[++i]));
    } else if (!optionsEnded && a.rfind(option + "=", 0) == 0) {
      // "--against=" passes here with an empty value.
      values.push_back(a.substr(option.size() + 1));
    } else {
      rest.push_back(std::move(a));
    }
  }
  args.swap(rest);
  return values;
}

}  // namespace korvane::cli
