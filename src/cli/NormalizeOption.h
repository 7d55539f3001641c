#pragma once

#include <string>
#include <vector>

namespace korvane::cli {

// "--normalize", the order-independent fragment mode of `fragments`, `smf`,
// `find` and `clean --keep-first`: each record's MOL block is renumbered
// canonically (aromatic bonds as code 4) before its fragments are made.
//
// Takes the option out of a subcommand's arguments (those before a "--") so
// the command's own parser sees the rest; true when it was given. Throws
// CliUsageError when it is given twice or with a value.
bool TakeNormalizeOption(std::vector<std::string>& args);

// The same for any option without a value ("--skip-bad").
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);

}  // namespace korvane::cli
