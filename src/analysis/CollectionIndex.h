#pragma once
// A stored collection: an SQLite file holding, per record, its source file,
// byte offset, title, record key and fragment counts at one matching level,
// so that new records are checked against it without reading the collection
// again.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CollectionRows.h"
#include "core/ProgressSink.h"
#include "sdf/MatchingLevel.h"

struct sqlite3;

namespace korvane {

// Tables (a user may read them with sqlite3):
//   meta(name, value)          format, program (the version that made it), level
//   fragments(col, text)       the vocabulary: column col's fragment text
//   sources(id, path, size, mtime_ns, ends_hash, records)
//                              each SD file as it was read (SourceStamp)
//   records(id, source, offset, title, key, counts)
//                              id = the record's number in the collection;
//                              key NULL for a record skipped as unreadable;
//                              counts: LEB128 pairs (column gap, count)
// with an index on records(key).
//
// Every file it writes is made under a temporary name beside the final one
// and renamed into place when complete.
class CollectionIndex {
 public:
  // Whether the file starts with the SQLite header (what --against takes for
  // an index rather than an SD file).
  static bool LooksLikeIndex(const std::string& path);

  // Writes `rows` (every record, with its sources) as a new index at `out`.
  static void Write(const std::string& out, const CollectionRows& rows,
                    const std::string& program, ProgressSink& progress);

  // Opens an index; EInputError naming it when it is no index of this
  // program (another format, damaged).
  explicit CollectionIndex(const std::string& path);
  ~CollectionIndex();
  CollectionIndex(const CollectionIndex&) = delete;
  CollectionIndex& operator=(const CollectionIndex&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Program() const { return program_; }
  MatchingLevel Level() const { return level_; }
  std::int32_t RecordCount() const { return records_; }

  // Refuses (EInputError naming the index and what was asked) an index made
  // by another version of the program or at another level.
  void CheckFits(const std::string& program, MatchingLevel level) const;
  // Refuses (EInputError naming the source file) an index whose source files
  // are missing or changed since they were read: their records' offsets and
  // counts would answer for other records.
  void CheckSources() const;

  // The vocabulary and the sources, without any record: what --add extends.
  CollectionRows Header() const;
  // Every record with its row.
  CollectionRows Load(ProgressSink& progress) const;
  // The records (1-based, ascending) whose key is `key`.
  std::vector<std::int32_t> RecordsWithKey(const std::string& key) const;
  // One record's source, offset and title.
  CollectionRows::Record RecordAt(std::int32_t m) const;
  std::string SourcePath(std::int32_t source) const;

  // Adds the records of `rows` after the index's own: `rows` is Header()
  // with more sources (and maybe columns) appended, and holds only the new
  // records, which take the numbers after the index's. The index is
  // copied beside itself, the copy extended and renamed over it, so a
  // failure leaves it as it was.
  static void Append(const std::string& path, const CollectionRows& rows, ProgressSink& progress);

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  std::string program_;
  MatchingLevel level_ = MatchingLevel::Structure;
  std::int32_t records_ = 0;
};

}  // namespace korvane
