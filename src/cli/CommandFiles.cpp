/*
 * Maps the names a user typed to the paths a command reads and writes, and maps them back for
 * messages. Input does most of the work: it copies or pins each input, turns SMILES tables into SD
 * text, and records the shown name and the rows, which the lookup and message methods use later.
 * Table options and row limits have to be set before Input, since it converts a table at once.
 */
#include "cli/CommandFiles.h"

#include <algorithm>
#include <cctype>

#include "core/EInputError.h"
#include "core/SameFile.h"
#include "cli/CliArgs.h"
#include "cli/LevelOption.h"
#include "sdf/InputFormat.h"

namespace korvane::cli {

std::string CommandFiles::Input(const std::string& given, const std::string& name) {
  std::string path = work_.Spool(given, name);
  given_.push_back(given);
  // An unchanged path means that no copy was made, so the file itself is pinned and read through
  // the pin's path.
  if (path == given) {
    pins_.push_back(std::make_unique<PinnedFile>(given));
    path = pins_.back()->ReadPath();
  }
  const std::string shown = given == "-" ? "<stdin>" : given;
  if (path != given)
    copies_.emplace_back(path, shown);
  // A descriptor file is a table of numbers, never a list of compounds.
  if (name == "descriptors")
    return path;
  const InputFormat format = InputFormat::Of(path, given);
  if (format.IsSdf())
    return path;
  // The running number keeps tables with one input name apart: the first "input.sdf" becomes
  // "input.sdf-1.sdf", the second "input.sdf-2.sdf".
  const std::string sd = work_.File(name + "-" + std::to_string(tables_.size() + 1) + ".sdf");
  tables_.emplace_back(sd, SmilesTable::WriteSdf(path, shown, format, tableOptions_, sd));
  copies_.emplace_back(sd, shown);
  return sd;
}

void CommandFiles::TakeTableOptions(std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--")
      break;
    // Only noted, not removed: the command's own parser still has to see it.
    if (a == "--skip-bad")
      tableOptions_.SkipBad = true;
  }
  const struct {
    const char* option;
    std::string* value;
  } columns[] = {{"--smiles-column", &tableOptions_.SmilesColumn},
                 {"--title-column", &tableOptions_.TitleColumn}};
  for (const auto& c : columns) {
    const std::vector<std::string> values = TakeValues(args, c.option);
    // When an option is repeated, its last value wins.
    if (values.empty())
      continue;
    *c.value = values.back();
    if (c.value->empty())
      throw CliUsageError(std::string(c.option) + " needs a column name");
  }
}

const TableRows* CommandFiles::Rows(const std::string& readPath) const {
  for (const auto& [sd, rows] : tables_) {
    if (sd == readPath)
      return &rows;
  }
  return nullptr;
}

std::int64_t CommandFiles::ShownLine(const std::string& readPath, std::int64_t line) const {
  const TableRows* rows = Rows(readPath);
  return rows ? rows->SourceLineOf(line) : line;
}

void CommandFiles::ExplainSkipped(const std::string& readPath,
                                  std::vector<FragmentDescriptorRun::SkippedRecord>& skipped) const {
  const TableRows* rows = Rows(readPath);
  if (!rows)
    return;
  for (FragmentDescriptorRun::SkippedRecord& s : skipped) {
    // Set for each skipped record first; a bad row with the same compound number then replaces
    // both the line and the reason.
    s.Line = rows->SourceLineOf(s.Line);
    for (const TableRows::BadRow& bad : rows->Bad) {
      if (bad.Compound == s.Compound) {
        s.Line = bad.Line;
        s.Reason = bad.Reason;
      }
    }
  }
}

void CommandFiles::Output(const std::string& path) {
  RefuseOverwritingInput(path, given_);
  // Standard output may take several outputs, one after another.
  if (path.empty() || path == "-")
    return;
  for (const std::string& earlier : outputs_) {
    if (earlier == path || IsSameFile(path, earlier)) {
      throw EInputError("", 0,
                        "Refused to write " + path + " twice: two outputs of this run name it. "
                        "Nothing was written.");
    }
  }
  outputs_.push_back(path);
}

void CommandFiles::CheckInputs() const {
  for (const auto& pin : pins_)
    pin->CheckUnchanged();
}

std::string CommandFiles::Working(const std::string& chosen, const std::string& name) {
  if (!chosen.empty()) {
    Output(chosen);
    return chosen;
  }
  return work_.File(name);
}

std::string CommandFiles::Shown(std::string text) const {
  // Longer names first: "/proc/self/fd/3" is the start of ".../fd/31".
  std::vector<std::pair<std::string, std::string>> copies = copies_;
  std::sort(copies.begin(), copies.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  // "<SD text>:<line>" names the row that line was made of.
  for (const auto& [sd, rows] : tables_) {
    // Line numbers are translated while the SD text's path still stands in the message, so this
    // pass has to come before the one that replaces paths.
    for (std::size_t at = text.find(sd + ":"); at != std::string::npos;
         at = text.find(sd + ":", at + 1)) {
      std::size_t digits = at + sd.size() + 1;
      std::size_t end = digits;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
      // A path and colon without digits behind them name no line and stay as they are.
      if (end == digits)
        continue;
      const std::int64_t line = rows.SourceLineOf(std::stoll(text.substr(digits, end - digits)));
      text.replace(digits, end - digits, std::to_string(line));
    }
  }
  for (const auto& [copy, shown] : copies) {
    // The search goes on behind the inserted name, so a shown name that contains the copy's path
    // is not replaced again and the loop ends.
    for (std::size_t at = text.find(copy); at != std::string::npos;
         at = text.find(copy, at + shown.size())) {
      text.replace(at, copy.size(), shown);
    }
  }
  return text;
}

}  // namespace korvane::cli
