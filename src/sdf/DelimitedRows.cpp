/*
 * Splits a text file into rows of cells, one row per Next() call, and records the byte range each
 * row covers. Next() skips the lines that are no rows, then splits by the format's kind. A quoted
 * table cell can pull further lines from the same reader into line_, so the row's end is known
 * only after the split.
 */
#include "sdf/DelimitedRows.h"

#include "core/EInputError.h"

namespace korvane {

namespace {

bool IsBlankChar(char c) {
  return c == ' ' || c == '\t';
}

bool IsBlankLine(const std::string& line) {
  for (char c : line) {
    if (!IsBlankChar(c))
      return false;
  }
  return true;
}

}  // namespace

DelimitedRows::DelimitedRows(const std::string& path, InputFormat format)
    : file_(path), format_(format) {}

bool DelimitedRows::Next(Row& row) {
  for (;;) {
    row.Cells.clear();
    row.Offset = file_.Offset();
    if (!file_.ReadLine(line_))
      return false;
    row.Line = file_.LineNumber();
    if (first_) {
      first_ = false;
      if (line_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        line_.erase(0, 3);
        // The row starts after the mark, so a copy that leaves this row out still keeps the mark.
        row.Offset += 3;
      }
    }
    if (IsBlankLine(line_))
      continue;
    if (format_.kind == InputFormat::Kind::Smiles) {
      // Only a SMILES file has comment lines; in a table a leading "#" is cell text. The blank
      // test above ensures that line_[0] exists.
      if (line_[0] == '#')
        continue;
      SplitSmiles(line_, row);
    } else {
      SplitTable(row);
    }
    row.End = file_.Offset();
    return true;
  }
}

void DelimitedRows::SplitSmiles(const std::string& line, Row& row) const {
  std::size_t at = 0;
  while (at < line.size() && IsBlankChar(line[at]))
    ++at;
  std::size_t end = at;
  while (end < line.size() && !IsBlankChar(line[end]))
    ++end;
  // Two cells are pushed even without a title: "CCO" gives "CCO" and "", and "CCO  ethyl alcohol "
  // gives "CCO" and "ethyl alcohol".
  row.Cells.push_back(line.substr(at, end - at));
  while (end < line.size() && IsBlankChar(line[end]))
    ++end;
  std::size_t last = line.size();
  while (last > end && IsBlankChar(line[last - 1]))
    --last;
  row.Cells.push_back(line.substr(end, last - end));
}

void DelimitedRows::SplitTable(Row& row) {
  // ,---- cell ----,---- "quoted, ""cell""" ----,
  const char delimiter = format_.delimiter;
  std::string cell;
  std::size_t i = 0;
  for (;;) {
    // A quote opens a quoted cell only as the cell's first character; in 5" pipe it is ordinary
    // text.
    if (i < line_.size() && line_[i] == '"') {
      // A quoted cell, which may go on over the next lines.
      ++i;
      for (;;) {
        if (i >= line_.size()) {
          std::string next;
          if (!file_.ReadLine(next)) {
            throw EInputError(Path(), row.Line,
                              "the quoted cell that starts on this line is not closed by a "
                              "double quote before the file ends");
          }
          cell += '\n';
          line_ = std::move(next);
          i = 0;
          continue;
        }
        if (line_[i] == '"') {
          if (i + 1 < line_.size() && line_[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += line_[i++];
      }
    }
    // Up to the delimiter (text after a closing quote is kept as it stands).
    while (i < line_.size() && line_[i] != delimiter)
      cell += line_[i++];
    row.Cells.push_back(std::move(cell));
    cell.clear();
    // Tested before stepping over the delimiter, so a trailing one still yields a last empty cell:
    // "a,b," gives "a", "b" and "".
    if (i >= line_.size())
      break;
    ++i;  // the delimiter
  }
}

}  // namespace korvane
