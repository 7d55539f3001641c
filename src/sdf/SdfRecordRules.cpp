/*
 * Finds the name in a data header and builds the errors for the two kinds of damaged record, so
 * their wording is kept in one place.
 */
#include "sdf/SdfRecordRules.h"

namespace korvane {

std::optional<std::string> DataItemName(std::string_view line) {
  if (line.empty() || line[0] != '>')
    return std::nullopt;
  const std::size_t open = line.find('<', 1);
  if (open == std::string_view::npos)
    return std::nullopt;
  // In "> 25 <MW>" open is 5 and close is 8, so the name is the two characters from 6.
  const std::size_t close = line.find('>', open + 1);
  if (close == std::string_view::npos)
    return std::string();
  return std::string(line.substr(open + 1, close - open - 1));
}

EInputError NoMolBlockEndError(const std::string& path, std::int32_t compound,
                               std::int64_t firstLine) {
  EInputError error(path, firstLine,
                    "the record of compound " + std::to_string(compound) +
                        " has no \"M  END\" line before its \"$$$$\" line",
                    "no \"M  END\" line before its \"$$$$\" line");
  // The title is left empty here; SdfRecordReader::ErrorOf sets the record again with it.
  error.SetRecord(compound, {});
  return error;
}

EInputError UnclosedRecordError(const std::string& path, std::int64_t line) {
  return EInputError(path, line, "the file ends inside a record: no \"$$$$\" line closes it");
}

}  // namespace korvane
