#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ProgressSink.h"
#include "sdf/TableRows.h"

namespace korvane {

// The cleaned copy of a SMILES file or a table: its name with "_cleaned"
// before its own extension (list.csv gives list_cleaned.csv, list.smi.gz
// gives list_cleaned.smi); a name without one gets the format's.
std::string CleanedTablePath(const std::string& givenPath, const InputFormat& format);

// Copies the source file of `rows` without the rows of the compounds that
// are not present, byte for byte otherwise: header, comments, quoting, line
// ends and a byte order mark stay as they were. `present` is 1-based
// (element 0 unused); compounds beyond its end count as present. Written to
// a temporary file renamed over `outPath` when complete; `beforeCommit`,
// when given, runs before that and may throw to keep it from happening.
void WriteCleanedTable(const TableRows& rows, const std::string& outPath,
                       const std::vector<bool>& present, ProgressSink& progress,
                       const std::function<void()>& beforeCommit = {});

}  // namespace korvane
