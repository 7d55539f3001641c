#include "sdf/SdfRecordReader.h"

#include "sdf/SdfRecordScanner.h"

namespace korvane {

namespace {

// How far before a range reading starts: the line cut there is thrown away,
// and the lines after it tell whether a record starts at the range's first
// byte. A "$$$$" line with its line break (and the break before it) fits; a
// longer one (trailing blanks) makes the reader look back further.
constexpr std::uint64_t kLookBack = 8;

}  // namespace

SdfRecordReader::SdfRecordReader(const std::string& path, Mode mode) : file_(path), mode_(mode) {}

SdfRecordReader::SdfRecordReader(const std::string& path, std::uint64_t begin, std::uint64_t end,
                                 Mode mode)
    : file_(path), mode_(mode), begin_(begin), end_(end), byOffset_(true) {
  if (begin_ == 0)
    return;
  for (std::uint64_t back = kLookBack;; back *= 2) {
    const std::uint64_t from = begin_ > back ? begin_ - back : 0;
    if (from >= file_.Size()) {
      end_ = 0;  // no record starts past the end
      return;
    }
    if (from == 0) {
      file_.Seek(0, 0);
      atRecordStart_ = true;
      return;
    }
    // The line cut by `from` is no whole line; when it runs up to the
    // range's first byte or past it, it might be the "$$$$" line that a
    // record at or after that byte follows: look back further.
    file_.Seek(from, 0);
    file_.ReadLine(line_);
    atRecordStart_ = false;
    linesKnown_ = false;
    if (file_.Offset() < begin_)
      return;
  }
}

void SdfRecordReader::Seek(std::uint64_t offset, std::int64_t linesBefore, std::int32_t number) {
  file_.Seek(offset, linesBefore);
  number_ = number - 1;
  atRecordStart_ = true;
}

bool SdfRecordReader::ReadTitle(std::string& title) {
  atRecordStart_ = false;
  return file_.ReadLine(title);
}

bool SdfRecordReader::Next(SdfRecord& record) {
  // Inside a range, on to the first record that starts in it.
  for (;;) {
    const std::uint64_t at = file_.Offset();
    if (at >= end_)
      return false;
    if (atRecordStart_ && at >= begin_)
      return ReadRecord(record);
    if (!file_.ReadLine(line_))
      return false;
    atRecordStart_ = IsRecordEndLine(line_);
  }
}

bool SdfRecordReader::ReadRecord(SdfRecord& record) {
  record.Clear();
  record.Offset = file_.Offset();
  SdfRecordScanner scan(file_.LineNumber());
  for (;;) {
    const bool kept = keep_ == Keep::Record || (keep_ == Keep::MolBlock && !scan.MolEnded());
    std::string& line = kept ? record.AddLine() : line_;
    if (!file_.ReadLine(line)) {
      if (kept)
        record.DropLastLine();
      // Blank lines after the last "$$$$" are no record.
      if (scan.FirstTextLine() == 0)
        return false;
      record.Problem = SdfRecord::Damage::Unclosed;
      record.ProblemLine = linesKnown_ ? scan.FirstTextLine() : 0;
      break;
    }
    const SdfRecordScanner::LineKind kind = scan.Line(line);
    if (kind == SdfRecordScanner::LineKind::MolEnd && keep_ != Keep::None) {
      record.EndMolBlock(true);
    } else if (kind == SdfRecordScanner::LineKind::RecordEnd) {
      if (kept)
        record.DropLastLine();
      atRecordStart_ = true;
      if (scan.BlankMolEndLine() != 0 && keep_ != Keep::None) {
        record.EndMolBlockAt(static_cast<std::size_t>(scan.BlankMolEndLine() - scan.RecordStart()) +
                             1);
      }
      if (!scan.MolEnded()) {
        record.Problem = SdfRecord::Damage::NoMolBlockEnd;
        record.ProblemLine = linesKnown_ ? scan.RecordStart() : 0;
      }
      break;
    }
  }
  record.Number = ++number_;
  record.FirstLine = linesKnown_ ? scan.RecordStart() : 0;
  // A block without its end is all the record has.
  if (!scan.MolEnded() && keep_ != Keep::None)
    record.EndMolBlock(false);
  if (record.Problem != SdfRecord::Damage::None && mode_ == Mode::Strict)
    throw ErrorOf(record);
  return true;
}

EInputError SdfRecordReader::ErrorOf(const SdfRecord& record) const {
  const std::string at = std::to_string(record.Offset);
  switch (record.Problem) {
    case SdfRecord::Damage::NoMolBlockEnd:
      if (byOffset_) {
        return EInputError(Path(), 0,
                           "the record at byte " + at +
                               " has no \"M  END\" line before its \"$$$$\" line");
      }
      {
        EInputError error = NoMolBlockEndError(Path(), record.Number, record.FirstLine);
        error.SetRecord(record.Number, std::string(record.Title()));
        return error;
      }
    case SdfRecord::Damage::Unclosed:
      if (byOffset_) {
        return EInputError(Path(), 0,
                           "the file ends inside the record at byte " + at +
                               ": no \"$$$$\" line closes it");
      }
      return UnclosedRecordError(Path(), record.ProblemLine);
    case SdfRecord::Damage::None:
      break;
  }
  return EInputError(Path(), record.FirstLine, "the record is not damaged");
}

}  // namespace korvane
