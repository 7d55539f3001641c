#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PinnedFile.h"
#include "core/WorkFolder.h"

namespace korvane::cli {

// The files of one command: its inputs (a stream that can be read only once
// is copied into the private work folder first, since every input is read
// more than once; a file is held open, so every pass reads the same file and
// a change under the run is noticed), its outputs (refused when one of them
// is an input or another output), and its working files (in the work
// folder unless the user named them).
//
//   CommandFiles files;
//   const std::string sdf = files.Input(args[0], "input.sdf");
//   files.Output(out);                       // throws when out is an input
//   run.SmfPath = files.Working(smfOption, "input.SMF");
//   ... catch: fputs(files.Shown(e.Located()))
class CommandFiles {
 public:
  // The path to read `given` from ("-": standard input).
  std::string Input(const std::string& given, const std::string& name);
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
};

}  // namespace korvane::cli
