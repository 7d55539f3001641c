#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The pair lines of the automatic search and the two list files made from
// them. The window and the command line both go through these, so the files
// they write are the same byte for byte.

// "CPD=<k>  PROP=<text>  CPD=<m>  PROP=<text>": the current compound and its
// property text, then the duplicate and its property text.
std::string PairLine(std::int32_t compound, const std::string& compoundProperty,
                     std::int32_t duplicate, const std::string& duplicateProperty);
// The same line appended to `out`.
void AppendPairLine(std::string& out, std::int32_t compound, std::string_view compoundProperty,
                    std::int32_t duplicate, std::string_view duplicateProperty);

// Line 1 of "Dupplicates_List.txt": the descriptor file as the user gave it,
// or nothing when none was ever chosen.
std::string DuplicatesListHeader(const std::string& descriptorPath);

// Writes the header and every pair line, unchanged, to `path` (temporary name
// first, renamed when complete). With no line the file holds the header only.
void WriteDuplicatesList(const std::string& path, const std::string& descriptorPath,
                         const std::vector<std::string>& lines);

// "CLEAN LIST": keeps, in order, each line whose pair of compound numbers
// (in either order) has not been kept before, so of a pair found from both
// sides the first line stays and its mirror goes. The numbers are read after
// the "CPD=" prefix of the first blank-separated item and of the second
// compound's item: item 3, or further on when the first property text holds
// blanks (the first later "CPD=" item followed by a "PROP=" item). A line
// that does not have them throws EInputError naming its 1-based index.
std::vector<std::string> CleanPairLines(const std::vector<std::string>& lines);

// Writes the kept lines, no header. Callers skip the call when the search found
// nothing: "Cleaned_List.txt" is then not written at all.
void WriteCleanedList(const std::string& path, const std::vector<std::string>& keptLines);

}  // namespace korvane
