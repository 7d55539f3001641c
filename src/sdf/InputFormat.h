#pragma once

// What kind of compound file a path holds: an SD file, a SMILES file (one
// SMILES per line, then its title) or a delimited table with a header row
// and a SMILES column (CSV or TSV). Told from the content first, the name
// second, so a decompressed copy, standard input or a mislabelled file is
// read for what it is.

#include <string>
#include <string_view>

namespace korvane {

class InputFormat {
 public:
  enum class Kind { Sdf, Smiles, Table };

  Kind kind = Kind::Sdf;
  // The cell separator of a table (',' or '\t'); unused otherwise.
  char delimiter = ',';

  // The kind of the file at `readPath`; `givenName` is the name the user gave
  // it (its extension, without ".gz", is the hint when the content does not
  // settle it). A file that cannot be read is an SD file: its reader says
  // what is wrong.
  static InputFormat Of(const std::string& readPath, const std::string& givenName);
  // The same from the first bytes of the content.
  static InputFormat FromHead(std::string_view head, const std::string& givenName);

  // Whether `token` follows the SMILES grammar closely enough to be taken
  // for one (atoms, bonds, branches, ring closures); the empty token is not.
  static bool LooksLikeSmiles(std::string_view token);

  // Whether a file name ends in ".sdf", ".sd" or ".mol" (any case, with or
  // without ".gz"): one asks for an SD file.
  static bool NamesSdFile(const std::string& path);

  // The extension that stands for the kind in file names (".smi", ".csv",
  // ".tsv", ".sdf").
  std::string Extension() const;
  bool IsSdf() const { return kind == Kind::Sdf; }
};

}  // namespace korvane
