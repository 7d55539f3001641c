/*
 * Finds a column index in a header row, once for the SMILES and once for the title, with -1 for
 * none. A name the user gave goes through FindChosen alone and never falls back to guessing;
 * without one, the cells are tried from the left against fixed patterns in the form Plain() gives
 * them. The title search needs the SMILES index, so the SMILES column has to be found first.
 */
#include "sdf/ColumnNames.h"

#include <cctype>
#include <string_view>

namespace korvane {

namespace {

// The exact pass goes first: with the columns "ID" and "id", the choice "id" takes the second,
// where the plain pass alone would stop at the first.
int FindChosen(const std::vector<std::string>& header, const std::string& chosen) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == chosen)
      return static_cast<int>(i);
  }
  const std::string plain = ColumnNames::Plain(chosen);
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (ColumnNames::Plain(header[i]) == plain)
      return static_cast<int>(i);
  }
  return -1;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string ColumnNames::Plain(const std::string& cell) {
  std::string_view s = cell;
  if (s.substr(0, 3) == "\xEF\xBB\xBF")
    s.remove_prefix(3);
  std::string plain;
  for (char c : s) {
    // Blanks and quotes inside the name go too: "Canonical SMILES" becomes "canonicalsmiles",
    // hence the spellings without an underscore in FindSmiles.
    if (c == ' ' || c == '\t' || c == '"' || c == '\r')
      continue;
    plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return plain;
}

int ColumnNames::FindSmiles(const std::vector<std::string>& header, const std::string& chosen) {
  if (!chosen.empty())
    return FindChosen(header, chosen);
  // An exact name first: "smiles" beats "smiles_source" further left.
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string p = Plain(header[i]);
    if (p == "smiles" || p == "canonical_smiles" || p == "canonicalsmiles" ||
        p == "isomeric_smiles" || p == "isomericsmiles" || p == "smiles_string" ||
        p == "smilesstring" || p == "structure_smiles" || p == "smi")
      return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (Plain(header[i]).find("smiles") != std::string::npos)
      return static_cast<int>(i);
  }
  return -1;
}

int ColumnNames::FindTitle(const std::vector<std::string>& header, const std::string& chosen,
                           int smiles) {
  if (!chosen.empty())
    return FindChosen(header, chosen);
  for (std::size_t i = 0; i < header.size(); ++i) {
    // One column cannot serve as both: "smiles_id" may be the SMILES column and would also match
    // "_id" below.
    if (static_cast<int>(i) == smiles)
      continue;
    const std::string p = Plain(header[i]);
    if (p == "id" || p == "title" || p == "cid" || EndsWith(p, "_id") ||
        EndsWith(p, "chemblid") || EndsWith(p, "compoundid") || EndsWith(p, "molid") ||
        p.find("name") != std::string::npos)
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace korvane
