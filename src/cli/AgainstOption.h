#pragma once
// --against: new records checked against a collection (SD files or a
// collection index), for find, clean and report.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::cli {

class CommandFiles;

// Whether `args` (before a "--") give --against, and no --help.
bool AgainstGiven(const std::vector<std::string>& args);

// find <new.sdf> --against <collection>...: the pairs with one record of
// each side, printed as a table.
int FindAgainst(const std::vector<std::string>& args, CommandFiles& files);
// clean <new.sdf> --against <collection>...: the new file without the
// records the collection already has.
int CleanAgainst(const std::vector<std::string>& args, CommandFiles& files);

// report's own options: where its pages go and how they are drawn.
struct ReportPages {
  std::string out;
  std::int32_t maxGroups = -1;
  std::int32_t groupsPerPage = 50;
  bool layout2d = true;
};
// report <new.sdf> --against <collection>... --out <html>: the new records
// that match, each drawn beside its matches, and those clean --against
// removes framed. `args` are find --against's (and clean's merge options),
// report's own taken out into `pages`.
int ReportAgainst(const std::vector<std::string>& args, const ReportPages& pages,
                  CommandFiles& files);

// What an index records as the program that made it: "korvane-dupes 1.2,
// RDKit 2022.09.5". The fragment counts of one record may change with
// either, so an index of another one is refused.
std::string IndexProgram();

// The exit status of a check that found matches, with --exit-status.
inline constexpr int kMatchesFound = 3;

}  // namespace korvane::cli
