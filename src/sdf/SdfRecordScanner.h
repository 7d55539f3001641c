#pragma once

// Follows the records of an SD file as its lines go by, one at a time: the
// one place where a line is told to be part of a MOL block, its end, a line
// after it, or the end of a record. The record reader and the quick shape
// scan both feed it, so they cannot disagree about a record.

#include <cstdint>
#include <string_view>

#include "sdf/SdfRecordRules.h"

namespace korvane {

class SdfRecordScanner {
 public:
  enum class LineKind {
    Mol,        // a line of the MOL block
    MolEnd,     // the line that closes the MOL block (part of it)
    Data,       // a line after the MOL block
    RecordEnd,  // "$$$$"
  };

  // The lines counted so far: the next line fed is line `lines` + 1.
  explicit SdfRecordScanner(std::int64_t lines = 0) : line_(lines), start_(lines + 1) {}

  // Takes the next line (without its line end). After a RecordEnd the
  // questions below describe the record just closed, until the next line.
  LineKind Line(std::string_view line) {
    if (closed_) {
      closed_ = false;
      molEnded_ = false;
      blankEnd_ = 0;
      firstText_ = 0;
      start_ = line_ + 1;
    }
    ++line_;
    if (IsRecordEndLine(line)) {
      ++records_;
      closed_ = true;
      // No exact end came: the first "M  END" with trailing blanks is it.
      if (!molEnded_ && blankEnd_ != 0)
        molEnded_ = true;
      return LineKind::RecordEnd;
    }
    // Only the first lines of a record are looked at for text.
    if (firstText_ == 0 && !IsBlankLine(line))
      firstText_ = line_;
    if (molEnded_)
      return LineKind::Data;
    if (EndsMolBlock(line)) {
      molEnded_ = true;
      blankEnd_ = 0;
      return LineKind::MolEnd;
    }
    if (blankEnd_ == 0 && IsMolEndLine(line))
      blankEnd_ = line_;
    return LineKind::Mol;
  }

  // Number of the line last fed.
  std::int64_t LineNumber() const { return line_; }
  // "$$$$" lines fed.
  std::int32_t RecordsClosed() const { return records_; }
  // The first line of the current record.
  std::int64_t RecordStart() const { return start_; }
  // Whether the current record's MOL block has been closed.
  bool MolEnded() const { return molEnded_; }
  // After a RecordEnd: the line of the "M  END" with trailing blanks that
  // closed the block, for want of an exact one (0: none did).
  std::int64_t BlankMolEndLine() const { return molEnded_ ? blankEnd_ : 0; }
  // The first line of the current record with more than blanks (0: none).
  std::int64_t FirstTextLine() const { return firstText_; }
  // Whether the line last fed was a "$$$$" line.
  bool RecordJustClosed() const { return closed_; }

 private:
  std::int64_t line_;
  std::int64_t start_;
  std::int64_t firstText_ = 0;
  std::int64_t blankEnd_ = 0;  // the first "M  END" with trailing blanks
  std::int32_t records_ = 0;
  bool molEnded_ = false;
  bool closed_ = false;
};

}  // namespace korvane
