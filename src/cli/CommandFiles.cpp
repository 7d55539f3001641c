#include "cli/CommandFiles.h"

#include <algorithm>

#include "core/EInputError.h"
#include "core/SameFile.h"

namespace korvane::cli {

std::string CommandFiles::Input(const std::string& given, const std::string& name) {
  std::string path = work_.Spool(given, name);
  given_.push_back(given);
  if (path == given) {
    pins_.push_back(std::make_unique<PinnedFile>(given));
    path = pins_.back()->ReadPath();
  }
  if (path != given)
    copies_.emplace_back(path, given == "-" ? "<stdin>" : given);
  return path;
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
  for (const auto& [copy, shown] : copies) {
    for (std::size_t at = text.find(copy); at != std::string::npos;
         at = text.find(copy, at + shown.size())) {
      text.replace(at, copy.size(), shown);
    }
  }
  return text;
}

}  // namespace korvane::cli
