#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdf/SdfRecordScanner.h"

namespace korvane {

// The shape of an SD file: what the command line and the window check before
// they analyse, so a damaged file is refused with its line instead of
// silently losing or mixing up records. A quick pass over the bytes with the
// record rules of SdfRecordReader (SdfRecordScanner), for callers that need
// no record's lines.
struct SdfShape {
  std::int32_t records = 0;  // lines exactly "$$$$" (NbCompounds)
  // First non-blank line after the last "$$$$" line: a record the file ends
  // inside, which the count leaves out (0: none). In a file without any
  // "$$$$" line, its first non-blank line.
  std::int64_t unclosedLine = 0;
  // First record whose MOL block is not closed: no line "M  END" (nor
  // ">  <CmpNo>") before its "$$$$" (0: none), and the line that record
  // starts on.
  std::int32_t openMolRecord = 0;
  std::int64_t openMolLine = 0;
  // The file's first line with more than blanks (its first 60 characters)
  // and its number: what a file without any record is shown by.
  std::string firstText;
  std::int64_t firstTextLine = 0;
  bool anyMolEnd = false;  // some line closed a MOL block
};

// Works out the shape of an SD file from its lines, given one by one in file
// order (without their line ends), by the record rules of SdfRecordReader.
class SdfShapeScan {
 public:
  void Line(std::string_view line) {
    const SdfRecordScanner::LineKind kind = Scan_.Line(line);
    if (FirstTextLine_ == 0 && !IsBlankLine(line)) {
      FirstTextLine_ = Scan_.LineNumber();
      FirstText_ = line.substr(0, 60);
    }
    if (kind == SdfRecordScanner::LineKind::MolEnd)
      AnyMolEnd_ = true;
    if (kind != SdfRecordScanner::LineKind::RecordEnd)
      return;
    if (!Scan_.MolEnded() && OpenMolRecord_ == 0) {
      OpenMolRecord_ = Scan_.RecordsClosed();
      OpenMolLine_ = Scan_.RecordStart();
    }
  }

  // The shape of the lines so far, as if the file ended after them.
  SdfShape Shape() const {
    SdfShape shape;
    shape.records = Scan_.RecordsClosed();
    shape.unclosedLine = Scan_.RecordJustClosed() ? 0 : Scan_.FirstTextLine();
    shape.openMolRecord = OpenMolRecord_;
    shape.openMolLine = OpenMolLine_;
    shape.firstText = FirstText_;
    shape.firstTextLine = FirstTextLine_;
    shape.anyMolEnd = AnyMolEnd_;
    return shape;
  }
  std::int64_t LineNumber() const { return Scan_.LineNumber(); }

 private:
  SdfRecordScanner Scan_;
  std::int32_t OpenMolRecord_ = 0;
  std::int64_t OpenMolLine_ = 0;
  std::string FirstText_;
  std::int64_t FirstTextLine_ = 0;
  bool AnyMolEnd_ = false;
};

// Refuses, naming what it is, a file that is no text to read as an SD file:
// an archive, other compressed data, UTF-16 text, a document or picture,
// binary data. Also throws EInputError when the file cannot be read
// (missing, a folder, ...).
void CheckSdfContent(const std::string& sdfPath);

// The shape of an SD file, from one quick pass over it (CheckSdfContent
// first). Throws EInputError when the file cannot be read, holds a NUL byte
// or a line longer than kMaxLineBytes.
SdfShape ScanSdf(const std::string& sdfPath);

// Refuses, with the file and the line, a record whose MOL block is never
// closed (the fragment run would cut it at its "$$$$" and describe a
// structure the file does not hold). With `strict`, also text after the last
// "$$$$" line: a record the file ends inside, which the count leaves out.
// With `skippingBad`, records without the end of their MOL block pass: the
// run skips each as one bad record.
void CheckSdfShape(const std::string& sdfPath, const SdfShape& shape, bool strict,
                   bool skippingBad = false);

}  // namespace korvane
