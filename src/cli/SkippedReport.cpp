/*
 * Prints one stderr line for each skipped record and then a closing count, both starting with the
 * SD file's name as files.Shown gives it.
 */
#include "cli/SkippedReport.h"

#include <cstdio>

#include "cli/CliProgress.h"

namespace korvane::cli {

void ReportSkipped(const CommandFiles& files, const std::string& sdfPath,
                   const std::vector<FragmentDescriptorRun::SkippedRecord>& skipped,
                   std::int32_t records) {
  if (skipped.empty())
    return;
  const std::string sdf = files.Shown(sdfPath);
  for (const FragmentDescriptorRun::SkippedRecord& s : skipped) {
    std::string where = sdf;
    if (s.Line > 0)
      where += ":" + std::to_string(s.Line);
    std::fprintf(stderr, "%s: skipped compound %d (%s): %s\n", where.c_str(), s.Compound,
                 FlatText(s.Title).c_str(), FlatText(s.Reason).c_str());
  }
  std::fprintf(stderr,
               "%s: %zu of %d records skipped: they could not be read and take part in no pair\n",
               sdf.c_str(), skipped.size(), records);
}

}  // namespace korvane::cli
