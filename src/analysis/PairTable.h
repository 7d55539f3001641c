#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ProgressSink.h"
#include "analysis/KeptGroups.h"
#include "pairs/PairStore.h"

namespace korvane {

// What the tables say of a compound and a pair, supplied by the front end.
struct PairTableSource {
  std::function<std::string(std::int32_t)> title;              // a record's first line
  std::function<double(std::int32_t, std::int32_t)> distance;  // the search's distance
  // The count similarity (0 to 1) of a pair; no similarity column when empty.
  std::function<double(std::int32_t, std::int32_t)> similarity;
  // The chosen property's value as text, "" where the record has none (an
  // empty cell, which spreadsheets and pandas read as missing); no property
  // column when empty.
  std::function<std::string(std::int32_t)> property;
  // What the pair is (same, stereoisomers, ...); no relation column when empty.
  std::function<std::string(std::int32_t, std::int32_t)> relation;
  // What more the relation says ("stereo undefined in 4"), "" for nothing;
  // a detail column goes with the relation column.
  std::function<std::string(std::int32_t, std::int32_t)> detail;
};

// The tab-separated tables of `find`, for pandas, R and spreadsheets: a
// header row, then one row per line, fields separated by one tab, lines ended
// by LF, nothing quoted; a backslash, tab, CR or LF inside a field is written
// as \\, \t, \r or \n.
//
// Pair table: each pair once, smaller number first, in order of the first
// then the second compound; group is that of cpd1 (of cpd2 when cpd1 is in
// none, empty when neither is):
//   cpd1  cpd2  title1  title2  distance  [similarity]  group  [property1  property2]
//   [relation  detail]
// Group table: each compound of a group, by group then compound; kept is 1
// for a compound clean --keep-first with the same options keeps; distance
// (leader clusters only: exact duplicates are all at 0), relation and detail
// are to the compound the group is known by (empty for that compound's own
// relation):
//   group  cpd  title  kept  [distance]  [relation  detail]
// Both are written under a temporary name and renamed when complete ("-":
// standard output).
void WritePairTable(const std::string& path, const PairStore& store, const KeptGroups& groups,
                    const PairTableSource& source, ProgressSink* progress = nullptr);
void WriteGroupTable(const std::string& path, const KeptGroups& groups,
                     const PairTableSource& source, ProgressSink* progress = nullptr);

// A field with its backslashes, tabs and line breaks escaped.
std::string TableField(std::string_view text);

}  // namespace korvane
