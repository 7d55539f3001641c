#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PinnedFile.h"
#include "core/WorkFolder.h"
#include "fragments/FragmentDescriptorRun.h"
#include "rdkit/SmilesTable.h"
#include "sdf/TableRows.h"

namespace korvane::cli {

// The files of one command: its inputs (a stream that can be read only once
// is copied into the private work folder first, since every input is read
// more than once; a file is held open, so every pass reads the same file and
// a change under the run is noticed), its outputs (refused when one of them
// is an input or another output), and its working files (in the work
// folder unless the user named them). A SMILES file or a table with a
// SMILES column is read as the SD text made of its rows (SmilesTable), so
// every command reads it as it reads an SD file; messages about that text
// name the user's file and its line.
//
//   CommandFiles files;
//   const std::string sdf = files.Input(args[0], "input.sdf");
//   files.Output(out);                       // throws when out is an input
//   run.SmfPath = files.Working(smfOption, "input.SMF");
//   ... catch: fputs(files.Shown(e.Located()))
class CommandFiles {
 public:
  // The path to read `given` from ("-": standard input); a SMILES file or
  // table comes back as the SD text of its rows, except for the input named
  // "descriptors" (a descriptor file, read as it is).
  std::string Input(const std::string& given, const std::string& name);
  // Takes "--smiles-column NAME" and "--title-column NAME" out of `args`
  // for the inputs given after, and notes whether "--skip-bad" is among
  // them (a SMILES that RDKit cannot read is then a record to skip).
  void TakeTableOptions(std::vector<std::string>& args);
  // Only the rows of a SMILES file or table that start in [from, to) are
  // read as records.
  void LimitTableRows(std::uint64_t from, std::uint64_t to) {
    tableOptions_.RowsFrom = from;
    tableOptions_.RowsTo = to;
  }
  // The rows behind an input path Input returned, when it came from a
  // SMILES file or a table; null for an SD file.
  const TableRows* Rows(const std::string& readPath) const;
  // Line `line` of the file read from `readPath` as the user sees it: for a
  // SMILES file or table, the line of the row it was made of.
  std::int64_t ShownLine(const std::string& readPath, std::int64_t line) const;
  // Skipped records of a SMILES file or table named by its row: the line
  // of the row and, for a SMILES RDKit could not read, RDKit's reason.
  void ExplainSkipped(const std::string& readPath,
                      std::vector<FragmentDescriptorRun::SkippedRecord>& skipped) const;
  // Refuses (EInputError, before anything is written) an output that is one
  // of the inputs given so far, or one of the outputs given so far (two
  // outputs of one run on one file: the last would silently win). Empty
  // names are skipped.
  void Output(const std::string& path);
  // Throws EInputError when an input file changed since the run opened it.
  void CheckInputs() const;
  // `chosen` when the user named the file (it is then an output), else a
  // file of the work folder.
  std::string Working(const std::string& chosen, const std::string& name);

  // The private work folder itself (made now).
  const std::string& WorkPath() { return work_.Path(); }

  // A message with every copied input's path replaced by the name the user
  // gave ("<stdin>" for "-").
  std::string Shown(std::string text) const;

 private:
  WorkFolder work_;
  std::vector<std::string> given_;
  std::vector<std::pair<std::string, std::string>> copies_;  // copy, shown name
  std::vector<std::string> outputs_;
  std::vector<std::unique_ptr<PinnedFile>> pins_;
  SmilesTable::Options tableOptions_;
  // The SD text made of a SMILES file or table, and its rows.
  std::vector<std::pair<std::string, TableRows>> tables_;
};

}  // namespace korvane::cli
