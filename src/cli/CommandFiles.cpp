#include "cli/CommandFiles.h"

#include "core/SameFile.h"

namespace korvane::cli {

std::string CommandFiles::Input(const std::string& given, const std::string& name) {
  const std::string path = work_.Spool(given, name);
  given_.push_back(given);
  if (path != given)
    copies_.emplace_back(path, given == "-" ? "<stdin>" : given);
  return path;
}

void CommandFiles::Output(const std::string& path) const {
  RefuseOverwritingInput(path, given_);
}

std::string CommandFiles::Working(const std::string& chosen, const std::string& name) {
  if (!chosen.empty()) {
    Output(chosen);
    return chosen;
  }
  return work_.File(name);
}

std::string CommandFiles::Shown(std::string text) const {
  for (const auto& [copy, shown] : copies_) {
    for (std::size_t at = text.find(copy); at != std::string::npos;
         at = text.find(copy, at + shown.size())) {
      text.replace(at, copy.size(), shown);
    }
  }
  return text;
}

}  // namespace korvane::cli
