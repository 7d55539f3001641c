#include "sdf/SdfRangeReader.h"

#include <algorithm>

#include "core/EInputError.h"

namespace korvane {

namespace {

constexpr std::string_view kEndOfRecord = "$$$$";
constexpr std::string_view kEndOfMol = "M  END";
constexpr std::string_view kCompoundNumberItem = ">  <CmpNo>";

// The longest line that can end a record ("$$$$" CR LF) and the line break
// before it: starting this far before the range, the first whole line read
// is early enough to tell whether a record starts at the range's first byte.
constexpr std::uint64_t kLookBack = 8;

bool Blank(const std::string& line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

SdfRangeReader::SdfRangeReader(const std::string& path, std::uint64_t begin, std::uint64_t end)
    : file_(path), begin_(begin), end_(end), atRecordStart_(true) {
  if (begin_ > 0) {
    const std::uint64_t from = begin_ > kLookBack ? begin_ - kLookBack : 0;
    if (from >= file_.Size()) {
      end_ = 0;  // no record starts past the end
    } else if (from > 0) {
      // Line numbers are not known in the middle of a file; messages give
      // byte offsets instead. The line cut by `from` is no whole line.
      file_.Seek(from, 0);
      file_.ReadLine(line_);
      atRecordStart_ = false;
    }
  }
}

bool SdfRangeReader::Next(Record& record) {
  for (;;) {
    const std::uint64_t at = file_.Offset();
    // Every record still to come starts at or after `at`.
    if (at >= end_)
      return false;
    if (!file_.ReadLine(line_))
      return false;
    const bool starts = atRecordStart_;
    atRecordStart_ = line_ == kEndOfRecord;
    if (!starts || at < begin_)
      continue;
    // A record of this range, read through its "$$$$" line.
    record.Offset = at;
    record.Count = 0;
    bool inMol = true;
    bool text = !Blank(line_);
    for (;;) {
      if (line_ == kEndOfRecord) {
        if (inMol) {
          throw EInputError(file_.Path(), 0,
                            "the record at byte " + std::to_string(at) +
                                " has no \"M  END\" line before its \"$$$$\" line");
        }
        atRecordStart_ = true;
        return true;
      }
      if (inMol) {
        if (record.Lines.size() == record.Count)
          record.Lines.emplace_back();
        record.Lines[record.Count++] = line_;
        if (line_ == kEndOfMol || line_ == kCompoundNumberItem)
          inMol = false;
      }
      if (!file_.ReadLine(line_)) {
        if (!text)
          return false;
        throw EInputError(file_.Path(), 0,
                          "the file ends inside the record at byte " + std::to_string(at) +
                              ": no \"$$$$\" line closes it");
      }
      text = text || !Blank(line_);
    }
  }
}

}  // namespace korvane
