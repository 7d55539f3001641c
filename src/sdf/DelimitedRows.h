#pragma once

// The rows of a SMILES file or a delimited table, one at a time, each with
// the bytes it covers in the file (its line end included), so that a copy
// can leave rows out and keep every other byte.
//
//   DelimitedRows rows(path, format);
//   DelimitedRows::Row row;
//   while (rows.Next(row)) { row.Cells, row.Line, row.Offset, row.End }
//
// A SMILES file: blank lines and lines starting with "#" are no rows; a row
// is its first blank-separated token (the SMILES) and the rest of the line
// with the blanks around it removed (the title). A table: cells separated by
// the format's delimiter; a cell that starts with a double quote runs to the
// next single double quote (a doubled one stands for one) and may hold the
// delimiter and line breaks; blank lines are no rows. Lines may end in CR LF
// or LF; a UTF-8 byte order mark at the start is no part of the first row.

#include <cstdint>
#include <string>
#include <vector>

#include "core/TextFileReader.h"
#include "sdf/InputFormat.h"

namespace korvane {

class DelimitedRows {
 public:
  struct Row {
    std::vector<std::string> Cells;
    std::int64_t Line = 0;     // 1-based, of its first line
    std::uint64_t Offset = 0;  // its first byte
    std::uint64_t End = 0;     // one past its last byte (the line end included)
  };

  // Throws EInputError when the file cannot be read.
  DelimitedRows(const std::string& path, InputFormat format);

  // The next row; false after the last one. EInputError for a quoted cell
  // that the file ends inside.
  bool Next(Row& row);

  const std::string& Path() const { return file_.Path(); }
  std::uint64_t Offset() const { return file_.Offset(); }
  std::uint64_t Size() const { return file_.Size(); }

 private:
  void SplitSmiles(const std::string& line, Row& row) const;
  void SplitTable(Row& row);

  TextFileReader file_;
  InputFormat format_;
  std::string line_;
  bool first_ = true;
};

}  // namespace korvane
