#pragma once

#include <string>
#include <vector>

namespace korvane::cli {

// Each subcommand takes its own arguments (after the subcommand name) and
// returns the process exit status: 0 done, 1 failed on its input, 2 bad usage
// (3: matches found, for a check against a collection with --exit-status).
int RunFragments(const std::vector<std::string>& args);
int RunSmf(const std::vector<std::string>& args);
int RunDepict(const std::vector<std::string>& args);
int RunFind(const std::vector<std::string>& args);
int RunClean(const std::vector<std::string>& args);
int RunReport(const std::vector<std::string>& args);
int RunKeys(const std::vector<std::string>& args);
int RunNear(const std::vector<std::string>& args);
int RunIndex(const std::vector<std::string>& args);
int RunLeaders(const std::vector<std::string>& args);
int RunPairBlock(const std::vector<std::string>& args);

// Usage text of the whole tool, printed by --help.
const char* UsageText();
// "korvane-dupes 1.2 (KORVANE/Duplicates v1.2)", printed by --version.
std::string VersionText();

}  // namespace korvane::cli
