#pragma once

// Which columns of a table's header row hold the SMILES and the title: the
// one the user named, else the first whose name says so. Names are compared
// without regard to case, surrounding blanks or a byte order mark.

#include <string>
#include <vector>

namespace korvane {

class ColumnNames {
 public:
  // The SMILES column: `chosen` when given (-1 when no column has that name),
  // else the first column named like "smiles", "canonical_smiles",
  // "isomeric_smiles", "SMILES string" ..., else -1.
  static int FindSmiles(const std::vector<std::string>& header, const std::string& chosen);
  // The title column: `chosen` when given (-1 when no column has that name),
  // else the first column other than `smiles` named like an identifier or a
  // name ("id", "compound_id", "Molecule ChEMBL ID", "name", "title" ...),
  // else -1.
  static int FindTitle(const std::vector<std::string>& header, const std::string& chosen,
                       int smiles);
  // A header cell as compared: lower case, without blanks, quotes or BOM
  // around it.
  static std::string Plain(const std::string& cell);
};

}  // namespace korvane
