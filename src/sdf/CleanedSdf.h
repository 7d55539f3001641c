#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ProgressSink.h"

namespace korvane {

// "CLEAN SDFile": the SD path with its extension replaced by "_cleaned.SDF"
// (data.sdf gives data_cleaned.SDF).
std::string CleanedSdfPath(const std::string& sdfPath);

// Copies the records of the present compounds 1..count of the SD file, each
// from its first line through its "$$$$" line, in file order, every line ended
// by CR LF; text after record `count` is not copied. `present` is 1-based
// (element 0 unused); compounds beyond its end count as present.
//
// The copy goes to a temporary file that is renamed over `outPath` only when
// complete. When the SD file ends before record `count` is closed, nothing is
// written and EInputError names the SD file, its last line and how many
// records were expected, so a short file never yields a silently short copy.
// A record among them whose MOL block has no end (SdfRecordReader) is refused
// the same way, naming its line: a file the analysis refuses is not copied;
// with `copyOpenRecords` (the analysis skipped such records) it is copied as
// it stands. `beforeCommit`, when given, runs before the copy takes the
// output's name and may throw to keep it from doing so.
// Reports Round(i * 100 / count) after each record.
void WriteCleanedSdf(const std::string& sdfPath, const std::string& outPath,
                     const std::vector<bool>& present, std::int32_t count, ProgressSink& progress,
                     bool copyOpenRecords = false,
                     const std::function<void()>& beforeCommit = {});

}  // namespace korvane
