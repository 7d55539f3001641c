#pragma once

// The record rules that every reader of an SD file goes by, so that the
// fragment run, the window, the command line and the cluster's ranges cut a
// file into the same records with the same MOL blocks. Lines are compared
// whole and exactly (trailing blanks count), without their CR LF or LF.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/EInputError.h"

namespace korvane {

inline constexpr std::string_view kSdfRecordEnd = "$$$$";
inline constexpr std::string_view kMolBlockEnd = "M  END";
// Files written by the registration tools close the connection table with
// their compound-number item instead of "M  END"; the fragment run has always
// ended the block there, and stored files rely on it.
inline constexpr std::string_view kCompoundNumberHeader = ">  <CmpNo>";

// A line exactly "$$$$": the end of a record.
inline bool IsRecordEndLine(std::string_view line) {
  return line == kSdfRecordEnd;
}

// The first such line of a record closes its MOL block (and is part of it).
inline bool EndsMolBlock(std::string_view line) {
  return line == kMolBlockEnd || line == kCompoundNumberHeader;
}

// No character above the blank: such lines after the last "$$$$" are no
// record.
inline bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) > ' ')
      return false;
  }
  return true;
}

// The name of the data item whose header `line` is, or nothing when it is no
// data header. The header starts with ">" and holds the name in angle
// brackets; what stands around it (blanks, a field number, "DTn", registry
// numbers in parentheses) is not needed. No closing ">" gives an empty name.
std::optional<std::string> DataItemName(std::string_view line);

// The refusal of a record whose MOL block has no end before its "$$$$" line,
// at the record's first line.
EInputError NoMolBlockEndError(const std::string& path, std::int32_t compound,
                               std::int64_t firstLine);
// The refusal of text after the last "$$$$" line, at its first non-blank line.
EInputError UnclosedRecordError(const std::string& path, std::int64_t line);

}  // namespace korvane
