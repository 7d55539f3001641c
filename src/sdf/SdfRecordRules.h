#pragma once

// The record rules that every reader of an SD file goes by, so that the
// fragment run, the window, the command line and the cluster's ranges cut a
// file into the same records with the same MOL blocks. Lines are compared
// whole, without their CR LF or LF. Toolkits write and read the two marker
// lines with trailing blanks (spaces or tabs) too, so such lines count as
// well: "$$$$  " ends a record, and "M  END  " ends a MOL block that has no
// exact "M  END" line before the record's end.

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

// `line` is `marker` followed by nothing but spaces and tabs.
inline bool IsMarkerLine(std::string_view line, std::string_view marker) {
  if (!line.starts_with(marker))
    return false;
  for (char c : line.substr(marker.size())) {
    if (c != ' ' && c != '\t')
      return false;
  }
  return true;
}

// A line "$$$$" (trailing blanks allowed): the end of a record. Taking
// "$$$$ " for a data line would merge the next record into this one.
inline bool IsRecordEndLine(std::string_view line) {
  return IsMarkerLine(line, kSdfRecordEnd);
}

// A line "M  END", trailing blanks allowed.
inline bool IsMolEndLine(std::string_view line) {
  return IsMarkerLine(line, kMolBlockEnd);
}

// The first such line of a record closes its MOL block (and is part of it).
// An "M  END" line with trailing blanks closes it only when no such line
// follows before the record's end (SdfRecordScanner): a block that goes on
// to an exact "M  END" ends there, as it always did.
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
