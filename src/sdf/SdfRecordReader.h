#pragma once

// The one reader of SD records: every part of the system that cuts an SD
// file into records goes through it (or, where a plain pass over the bytes
// is wanted, through the SdfRecordScanner it is built on), so a file is cut
// the same way for the fragment run, the window, relations, the cluster's
// ranges and the cleaned copy.
//
//   SdfRecordReader reader(path);                   // strict: a damaged record throws
//   SdfRecord record;                               // reused from record to record
//   while (reader.Next(record)) { record.Mol(), record.DataItems(), ... }
//
// The record rules (SdfRecordRules.h): a record ends with a line "$$$$"; its
// MOL block runs from its first line through the first line that is exactly
// "M  END" or ">  <CmpNo>"; lines may end in CR LF or LF, the last one need
// not end at all. Blank lines after the last "$$$$" are no record.
//
// A record is damaged when its MOL block has no end before its "$$$$" line,
// or when the file ends inside it (text after the last "$$$$" line). Strict
// mode throws EInputError for it, naming the file, the line and the reason;
// skip mode hands it over marked (SdfRecord::Problem, ErrorOf gives the
// error) and reads on after its "$$$$" line.
//
// Reading a byte range of the file (for the cluster): the records that start
// inside the range, each read to its "$$$$" line even past the range's end;
// ranges may cut anywhere, so ranges that tile a file give each record
// exactly once. Line numbers are not known inside a file, so the errors of a
// range name the record's byte offset instead.

#include <cstdint>
#include <string>

#include "core/EInputError.h"
#include "core/TextFileReader.h"
#include "sdf/SdfRecord.h"

namespace korvane {

class SdfRecordReader {
 public:
  enum class Mode { Strict, Skip };
  // Which lines a record keeps: the fragment run needs the MOL block only,
  // an index none.
  enum class Keep { None, MolBlock, Record };

  // Every record of the file. Throws EInputError when it cannot be read.
  explicit SdfRecordReader(const std::string& path, Mode mode = Mode::Strict);
  // The records starting in [begin, end); end beyond the file means its end.
  SdfRecordReader(const std::string& path, std::uint64_t begin, std::uint64_t end,
                  Mode mode = Mode::Strict);

  // The next record; false after the last one.
  bool Next(SdfRecord& record);

  void SetKeep(Keep keep) { keep_ = keep; }
  void SetMode(Mode mode) { mode_ = mode; }

  // Goes to the start of a record known from an earlier reading of the whole
  // file: its byte offset, the lines before it and its number.
  void Seek(std::uint64_t offset, std::int64_t linesBefore, std::int32_t number);

  // The first line of the record Seek went to (its title), the reader left
  // after it; false at the end of the file. What follows is not looked at.
  bool ReadTitle(std::string& title);

  // The error that names the file, the line (or byte offset) and what is
  // wrong with a damaged record.
  EInputError ErrorOf(const SdfRecord& record) const;

  const std::string& Path() const { return file_.Path(); }
  // The line last read (0 inside a range, where lines are not counted).
  std::int64_t LineNumber() const { return linesKnown_ ? file_.LineNumber() : 0; }
  // The byte offset of the next line, and the file's size.
  std::uint64_t Offset() const { return file_.Offset(); }
  std::uint64_t Size() const { return file_.Size(); }

 private:
  bool ReadRecord(SdfRecord& record);

  TextFileReader file_;
  Mode mode_;
  Keep keep_ = Keep::Record;
  std::uint64_t begin_ = 0;
  std::uint64_t end_ = UINT64_MAX;
  bool byOffset_ = false;  // errors name byte offsets (a range)
  bool linesKnown_ = true;
  // The next line read starts a record (after a "$$$$" line, or at byte 0).
  bool atRecordStart_ = true;
  std::int32_t number_ = 0;  // records read
  std::string line_;         // a line that is not kept
};

}  // namespace korvane
