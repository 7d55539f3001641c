#pragma once
// One side of a check against a collection: its records, where each comes
// from, and their fragment counts in one shared vocabulary.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/FragmentColumns.h"
#include "analysis/SourceStamp.h"
#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "descriptors/PackedCellRows.h"
#include "sdf/MatchingLevel.h"
#include "fragments/FragmentDescriptorRun.h"

namespace korvane {

// Records numbered from 1 over their SD files in the order given (as in the
// files' concatenation); row m - 1 of `rows` holds record m's counts in the
// columns of `columns`. A record skipped as unreadable keeps its number and
// an empty row, and takes part in no pair.
class CollectionRows {
 public:
  struct Source {
    std::string path;
    SourceStamp stamp;
    std::int32_t records = 0;
  };
  struct Record {
    std::int32_t source = 0;   // index into sources
    std::uint64_t offset = 0;  // of its first byte in that file
    std::string title;
    bool skipped = false;
  };

  explicit CollectionRows(MatchingLevel level)
      : level(level), columns(level != MatchingLevel::AsWritten) {}

  MatchingLevel level;
  FragmentColumns columns;
  std::vector<Source> sources;
  std::vector<Record> records;
  PackedCellRows rows;

  std::int32_t Count() const { return static_cast<std::int32_t>(records.size()); }

  // Appends the records of the SD file `path`, fragmented at this level on
  // `threads` threads (0: one per core) as find fragments them, new texts
  // taking new columns. A record that cannot be read stops the reading
  // (EInputError with its line) unless `skipBad`. The source is recorded
  // under `sourcePath` (the name an index keeps for it). Returns the records
  // skipped, for the caller to name.
  std::vector<FragmentDescriptorRun::SkippedRecord> AddSdf(const std::string& path,
                                                           const std::string& sourcePath,
                                                           bool skipBad, int threads,
                                                           ProgressSink& progress,
                                                           MessageSink& messages);

  // Appends the sources and records of `other` (made at this level), its
  // columns mapped onto these by their texts, new texts taking new columns
  // in the order `other` has them: the same rows and numbering as reading
  // other's files here after these.
  void AddRows(const CollectionRows& other);
};

}  // namespace korvane
