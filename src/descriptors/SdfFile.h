#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageSink.h"

namespace korvane {

// Read access to one SD file. The records are indexed once (the byte offset
// and line number of each record start), so reading compound n seeks there
// instead of scanning from the top; the index is rebuilt when the file
// changes on disk (size or modification time), so a stale index never reads
// the wrong record. Errors name the file, the compound and the line.
class SdfFile {
 public:
  // Opens and indexes the file; throws EInputError when it cannot be read.
  explicit SdfFile(const std::string& path);

  const std::string& Path() const;
  // Number of lines that are exactly "$$$$".
  std::int32_t RecordCount();

  // SDF_READER: the MOL block of compound n (1-based): the record's lines
  // from its first through its first "M  END" line, endings stripped.
  // Throws EInputError naming the file, the compound and the line when the
  // record or its "M  END" line is not there.
  std::vector<std::string> ReadMolBlock(std::int32_t n);

  // PROP_READER_Real: the value of data item `name` of compound n, with the
  // search that runs on into later records, 199999999 for a missing value,
  // "," read as ".". When the value does not convert, shows "ERROR : wrong
  // property value in the SDF file." through `messages` and returns
  // `previous`. Throws EInputError when no record from n on has the item.
  double ReadProperty(std::int32_t n, const std::string& name, double previous,
                      MessageSink& messages);

  // The whole record n: its lines from its first through its "$$$$" line.
  std::vector<std::string> ReadRecord(std::int32_t n);

  // 1-based line number of the first line of record n.
  std::int64_t RecordFirstLine(std::int32_t n);

  ~SdfFile();
  SdfFile(const SdfFile&) = delete;
  SdfFile& operator=(const SdfFile&) = delete;

 private:
  struct Impl;
  Impl* impl_;
};

// Available_PROP: the data-item names of the first record of the file, in
// file order (repeats kept); nothing when the file does not exist.
std::vector<std::string> Available_PROP(const std::string& fileName);

}  // namespace korvane
