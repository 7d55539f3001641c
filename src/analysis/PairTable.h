#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ProgressSink.h"
#include "pairs/DuplicateGroups.h"
#include "pairs/PairStore.h"

namespace korvane {

// What the tables say of a compound and a pair, supplied by the front end.
struct PairTableSource {
  std::function<std::string(std::int32_t)> title;              // a record's first line
  std::function<double(std::int32_t, std::int32_t)> distance;  // the search's distance
  // The count similarity (0 to 1) of a pair; no similarity column when empty.
  std::function<double(std::int32_t, std::int32_t)> similarity;
  // The chosen property's value as text; no property column when empty.
  std::function<std::string(std::int32_t)> property;
  // What the pair is (same, stereoisomers, ...); no relation column when empty.
  std::function<std::string(std::int32_t, std::int32_t)> relation;
};

// The tab-separated tables of `find`, for pandas, R and spreadsheets: a
// header row, then one row per line, fields separated by one tab, lines ended
// by LF, nothing quoted; a backslash, tab, CR or LF inside a field is written
// as \\, \t, \r or \n.
//
// Pair table: each pair once, smaller number first, in order of the first
// then the second compound:
//   cpd1  cpd2  title1  title2  distance  [similarity]  group  [property1  property2]
//   [relation]
// Group table: each compound of a group, by group then compound; kept is 1
// for the group's first compound, which "keep the first" keeps:
//   group  cpd  title  kept
// Both are written under a temporary name and renamed when complete ("-":
// standard output).
void WritePairTable(const std::string& path, const PairStore& store, const DuplicateGroups& groups,
                    const PairTableSource& source, ProgressSink* progress = nullptr);
void WriteGroupTable(const std::string& path, const DuplicateGroups& groups,
                     const PairTableSource& source, ProgressSink* progress = nullptr);

// A field with its backslashes, tabs and line breaks escaped.
std::string TableField(std::string_view text);

}  // namespace korvane
