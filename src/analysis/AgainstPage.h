#pragma once
// The review page of a check against a collection: which new records the
// collection has already, each drawn beside the collection records it
// matches.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/PageParts.h"
#include "core/ProgressSink.h"

namespace korvane {

// One pair of the check: a new record and a collection record.
struct AgainstPageMatch {
  std::int32_t newRecord = 0;         // 1-based
  std::int32_t collectionRecord = 0;  // 1-based
  double distance = 0.0;
  double similarity = 1.0;
  std::string relation;  // "same", "stereoisomers", ...; "" when not made
  std::string detail;    // "stereo undefined in new:3", ...; "" when none
};

// What the page reads of the records of either side, by their numbers; the
// front end knows where they are (SD files, an index and its sources).
struct AgainstPageRecords {
  std::function<std::string(std::int32_t n)> newTitle;
  std::function<std::vector<std::string>(std::int32_t n)> newMol;
  std::function<std::string(std::int32_t m)> collectionTitle;
  std::function<std::vector<std::string>(std::int32_t m)> collectionMol;
  // The file a collection record comes from, as the user named it.
  std::function<std::string(std::int32_t m)> collectionFile;
  // The chosen data item ("" where a record has none); unset without one.
  std::function<std::string(std::int32_t n)> newProperty;
  std::function<std::string(std::int32_t m)> collectionProperty;
  // The collection record for which clean --against (with the options the
  // page names) removes new record n; 0 when it keeps n.
  std::function<std::int32_t(std::int32_t n)> removedFor;
};

struct AgainstPageOptions {
  std::string title;    // "new.sdf against collection.kdx", as the user named them
  std::string summary;  // the check's summary sentence, as find --against says it
  std::string propertyName;
  bool similarity = false;  // the similarity is shown beside each distance
  // The clean command whose removals are framed, as the user would type it
  // ("clean --against --merge-stereo").
  std::string clean;
  // New records (with their matches) drawn, all when negative; the rest
  // are counted.
  std::int32_t maxGroups = -1;
  // New records on one page; the others go to pages named after the first
  // (ReviewPagePath), linked both ways. Standard output holds them all.
  std::int32_t groupsPerPage = 50;
  int pictureWidth = 260;
  int pictureHeight = 200;
  std::function<ReviewPicture(const std::vector<std::string>& molLines, int width, int height)>
      picture;
  // Told once of every record that cannot be drawn: its side, its number,
  // the line of its MOL block the problem is on (from 1; 0 unknown) and the
  // reason. The page goes on.
  std::function<void(bool collection, std::int32_t record, int blockLine,
                     const std::string& problem)>
      warning;
};

// `korvane-dupes report <new> --against <collection>`: self-contained HTML
// pages (drawings embedded, no script, no network, UTF-8, every text from
// the files escaped). The first page holds the summary and an index of every
// new record that matches (its title, how many matches, the nearest, whether
// clean --against removes it, its page); then each such new record is a
// row: its own drawing first ("new:<n>", title, property), then each
// collection record it matches ("collection:<m>", title, source file,
// distance [similarity], relation and detail). The new records clean
// --against removes are framed. `matches` are ordered by new record, then
// collection record, as find --against gives them. Written as every output
// is (temporary name, rename; "-": standard output).
void WriteAgainstPage(const std::string& path, const std::vector<AgainstPageMatch>& matches,
                      const AgainstPageRecords& records, const AgainstPageOptions& options,
                      ProgressSink* progress = nullptr);

}  // namespace korvane
