#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdf/MatchingLevel.h"

namespace korvane::cli {

// The matching level of `fragments`, `smf`, `keys`, `find`, `report` and
// `clean`: "--as-written", "--parent", or "--normalize" (the structure level,
// the default, kept as a word for scripts written before the levels).
//
// Takes the option out of a subcommand's arguments (those before a "--") so
// the command's own parser sees the rest; nothing when none was given.
// Throws CliUsageError when two are given or one is given with a value.
std::optional<MatchingLevel> TakeLevelOption(std::vector<std::string>& args);

// The same for any option without a value ("--skip-bad").
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);

// Every value of an option that may be given more than once ("--against x",
// "--against=x"), in order. Throws CliUsageError for one without its value.
std::vector<std::string> TakeValues(std::vector<std::string>& args, const std::string& option);

}  // namespace korvane::cli
