#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageSink.h"

namespace korvane {

class TextFileReader;

// Read access to one SD file. The records are indexed once (the byte offset
// and line number of each record start), so reading compound n seeks there
// instead of scanning from the top; the index is rebuilt when the file
// changes on disk (size or modification time), so a stale index never reads
// the wrong record. Errors name the file, the compound and the line.
// Not thread-safe: one reader per thread.
class SdfFile {
 public:
  // The value a missing data item reads as ("", "-" or a single blank).
  static constexpr double kMissingValue = 199999999.0;

  // Opens and indexes the file; throws EInputError when it cannot be read.
  explicit SdfFile(const std::string& path);

  const std::string& Path() const;
  // Number of lines that are exactly "$$$$".
  std::int32_t RecordCount();
  // The first non-blank line after the last "$$$$" line (0: none): text that
  // no record holds, which the count leaves out.
  std::int64_t TextAfterLastRecord();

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
  // Positions the reader at the first line of record n (checked).
  TextFileReader& SeekRecord(std::int32_t n, const char* what);
  [[noreturn]] void ThrowNoRecord(std::int32_t n, const char* what) const;

  std::string path_;
  Stamp stamp_;
  std::unique_ptr<TextFileReader> reader_;
  // Start of record k at index k - 1; one more entry for the text behind the
  // last "$$$$" line, so record k ends where record k + 1 starts.
  std::vector<std::uint64_t> recordOffsets_;
  std::vector<std::int64_t> recordLines_;
  std::int64_t lineCount_ = 0;
  std::int64_t textAfterEnd_ = 0;
};

// Available_PROP: the data-item names of the first record of the file, in
// file order (repeats kept); nothing when the file does not exist.
std::vector<std::string> Available_PROP(const std::string& fileName);

}  // namespace korvane
