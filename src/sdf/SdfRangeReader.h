#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/TextFileReader.h"

namespace korvane {

// The records of an SD file that start inside a byte range, for cutting a
// large file into pieces read on different machines. A record starts at the
// file's first byte or right after a "$$$$" line; it belongs to the range
// where it starts and is read to its own "$$$$" line even past the range's
// end. Ranges may cut anywhere (inside a line, inside a record), so ranges
// that tile a file give each record exactly once.
//
//   SdfRangeReader reader(path, 0, 64 << 20);
//   SdfRangeReader::Record record;
//   while (reader.Next(record)) { record.Offset, record.Mol(), ... }
//
// A record's MOL lines run, as the fragment run cuts them, from its first
// line through "M  END" or ">  <CmpNo>". EInputError naming the file and the
// record's byte offset when a record has neither before its "$$$$" line, or
// when the file ends inside a record (blank lines after the last "$$$$" are
// no record).
class SdfRangeReader {
 public:
  struct Record {
    std::uint64_t Offset = 0;  // of its first byte in the file
    std::vector<std::string> Lines;
    std::size_t Count = 0;  // MOL lines in Lines (the strings are reused)

    std::span<const std::string> Mol() const { return {Lines.data(), Count}; }
    const std::string& Title() const { return Lines[0]; }
  };

  // Records starting in [begin, end); end beyond the file means its end.
  SdfRangeReader(const std::string& path, std::uint64_t begin, std::uint64_t end);

  // The next record of the range; false after the last one.
  bool Next(Record& record);

  const std::string& Path() const { return file_.Path(); }

 private:
  TextFileReader file_;
  std::uint64_t begin_;
  std::uint64_t end_;
  // The next line read starts a record (after a "$$$$" line, or at byte 0).
  bool atRecordStart_;
  std::string line_;
};

}  // namespace korvane
