#pragma once

#include <cstdint>
#include <vector>

#include "cli/CommandFiles.h"
#include "fragments/FragmentDescriptorRun.h"

namespace korvane::cli {

// Names each record that --skip-bad skipped on stderr ("<sdf>:<line>:
// skipped compound <n> (<title>): <reason>"), then how many of how many, so
// that nothing is left out without a word. Prints nothing when none was.
void ReportSkipped(const CommandFiles& files, const std::string& sdfPath,
                   const std::vector<FragmentDescriptorRun::SkippedRecord>& skipped,
                   std::int32_t records);

}  // namespace korvane::cli
