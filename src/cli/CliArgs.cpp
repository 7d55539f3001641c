#include "cli/CliArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"

namespace korvane::cli {

namespace {

// A record that cannot be read: one line, the file's, then the record, what
// is wrong with it and, where the command can, how to go on past it.
std::string RecordErrorText(const EInputError& e, bool canSkip) {
  std::string text = e.File();
  if (e.Line() > 0)
    text += ":" + std::to_string(e.Line());
  text += ": compound " + std::to_string(e.Compound());
  if (!e.Title().empty())
    text += " (" + e.Title() + ")";
  text += ": ";
  text += e.Detail().empty() ? std::string(e.what()) : e.Detail();
  if (canSkip)
    text += "; use --skip-bad to go on past it";
  return text;
}

}  // namespace

int RunReportingErrors(const char* command, const char* usage,
                       const std::function<int(CommandFiles&)>& body) {
  CommandFiles files;
  try {
    const int status = body(files);
    // Outputs written while an input changed are not to be trusted: the
    // status says so even when the change came after the last look.
    files.CheckInputs();
    return status;
  } catch (const CliUsageError& e) {
    // The cause and where to read more; the whole usage would bury the cause.
    std::fprintf(stderr, "korvane-dupes %s: %s; see korvane-dupes %s --help\n", command,
                 FlatText(e.what()).c_str(), command);
    return 2;
  } catch (const EInputError& e) {
    const bool canSkip = std::strstr(usage, "--skip-bad") != nullptr;
    const std::string text =
        e.Compound() > 0 ? RecordErrorText(e, canSkip) : e.LocatedWithDetail();
    std::fprintf(stderr, "%s\n", FlatText(files.Shown(text)).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-dupes %s: %s\n", command,
                 FlatText(files.Shown(e.what())).c_str());
    return 1;
  }
}

CliArgs::CliArgs(const std::vector<std::string>& args, std::vector<std::string_view> valueOptions) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      help_ = true;
      continue;
    }
    std::string name = a;
    std::optional<std::string> value;
    if (std::size_t eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end()) {
      throw CliUsageError("unknown option '" + name + "'");
    }
    if (!value) {
      if (i + 1 >= args.size())
        throw CliUsageError(name + " needs a value");
      value = args[++i];
    }
    if (value->empty())
      throw CliUsageError(name + " needs a value");
    if (!values_.emplace(name, *value).second)
      throw CliUsageError(name + " is given twice");
  }
}

std::optional<std::string> CliArgs::Value(std::string_view option) const {
  auto it = values_.find(option);
  if (it == values_.end())
    return std::nullopt;
  return it->second;
}

std::optional<int> CliArgs::IntValue(std::string_view option, int low, int high) const {
  std::optional<std::string> text = Value(option);
  if (!text)
    return std::nullopt;
  std::optional<std::int32_t> v = TryStrToInt(*text);
  if (!v || *v < low || *v > high) {
    throw CliUsageError(std::string(option) + " needs a whole number from " + std::to_string(low) +
                        " to " + std::to_string(high) + ", not '" + *text + "'");
  }
  return *v;
}

std::optional<double> CliArgs::DistanceValue(std::string_view option) const {
  std::optional<std::string> text = Value(option);
  if (!text)
    return std::nullopt;
  double value = 0.0;
  try {
    value = StrToFloat(*text);
  } catch (const EConvertError& e) {
    throw CliUsageError(std::string(option) + ": " + e.what());
  }
  // No pair is at a negative distance: such a threshold finds nothing and
  // would read as "no duplicates".
  if (!std::isfinite(value) || value < 0.0) {
    throw CliUsageError(std::string(option) + " needs a distance of 0 or more, not '" + *text +
                        "'");
  }
  return value;
}

void CliArgs::ExpectPositional(std::size_t count, std::string_view names) const {
  if (positional_.size() < count)
    throw CliUsageError("missing " + std::string(names));
  if (positional_.size() > count) {
    throw CliUsageError("unexpected argument '" + positional_[count] + "'");
  }
}

}  // namespace korvane::cli
