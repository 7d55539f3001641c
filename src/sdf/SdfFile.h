#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdf/PropertyValue.h"
#include "sdf/SdfRecord.h"
#include "sdf/SdfRecordReader.h"

namespace korvane {

// Read access to one SD file. The records are indexed once (the byte offset
// and line number of each record start), so reading compound n seeks there
// instead of scanning from the top; the index is rebuilt when the file
// changes on disk (size or modification time), so a stale index never reads
// the wrong record. Indexing and reading go through SdfRecordReader, so a
// record reads here as the fragment run reads it. Errors name the file, the
// compound and the line. Not thread-safe: one reader per thread.
class SdfFile {
 public:
  // Opens and indexes the file; throws EInputError when it cannot be read.
  explicit SdfFile(const std::string& path);

  const std::string& Path() const;
  // Number of lines that are exactly "$$$$".
  std::int32_t RecordCount();
  // The first non-blank line after the last "$$$$" line (0: none): text that
  // no record holds, which the count leaves out.
  std::int64_t TextAfterLastRecord();

  // SDF_READER: the MOL block of compound n (1-based): the record's lines
  // from its first through its first "M  END" (or ">  <CmpNo>") line,
  // endings stripped. Throws EInputError naming the file, the compound and
  // the line when the record or the end of its block is not there.
  std::vector<std::string> ReadMolBlock(std::int32_t n);

  // The first line of compound n (its title), the rest of its record
  // unread: for tables that name many records. Throws as ReadMolBlock does
  // when there is no record n.
  std::string ReadTitle(std::int32_t n);

  // PROP_READER_Real: the value of data item `name` of compound n, read from
  // compound n's own record only: a record without the item gives the
  // missing value, never a later record's. Throws EInputError naming the
  // file and the compound when there is no record n.
  PropertyValue ReadProperty(std::int32_t n, const std::string& name);

  // True when some record of the file has a data item `name` (text after the
  // last "$$$$" line is in no record). Remembered per name until the file
  // changes on disk.
  bool HasDataItem(const std::string& name);

  // The whole record n: its lines from its first through its "$$$$" line.
  std::vector<std::string> ReadRecord(std::int32_t n);

  // 1-based line number of the first line of record n.
  std::int64_t RecordFirstLine(std::int32_t n);

  ~SdfFile();
  SdfFile(const SdfFile&) = delete;
  SdfFile& operator=(const SdfFile&) = delete;

 private:
  struct Stamp {
    std::uint64_t size = 0;
    std::int64_t mtimeSec = 0;
    std::int64_t mtimeNsec = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const Stamp&) const = default;
  };

  // Re-reads the index when the file on disk is not the one indexed.
  void Refresh();
  void BuildIndex();
  // Reads record n (checked) into record_, its lines kept as `keep` says.
  void ReadIndexed(std::int32_t n, const char* what, SdfRecordReader::Keep keep);
  [[noreturn]] void ThrowNoRecord(std::int32_t n, const char* what) const;

  std::string path_;
  Stamp stamp_;
  std::unique_ptr<SdfRecordReader> reader_;
  SdfRecord record_;
  // Start of record k at index k - 1; one more entry for the text behind the
  // last "$$$$" line, so record k ends where record k + 1 starts.
  std::vector<std::uint64_t> recordOffsets_;
  std::vector<std::int64_t> recordLines_;
  std::int64_t lineCount_ = 0;
  std::int64_t textAfterEnd_ = 0;
  std::unordered_map<std::string, bool> hasItem_;
};

// Available_PROP: the data-item names of the first record of the file, in
// file order (repeats kept); nothing when the file does not exist. A data
// header is a line that starts with ">" and holds "<name>", in every form
// writers use ("> <MW>", ">  <MW>", "> 25 <MW>", "> DT12 <MW> (MD-123)"),
// unless it is the value line of the header before it; no closing ">" gives
// an empty name.
std::vector<std::string> Available_PROP(const std::string& fileName);

}  // namespace korvane
