#include "cli/CliArgs.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "cli/CliProgress.h"
#include "cli/CommandFiles.h"
#include "core/EInputError.h"
#include "core/NumberText.h"

namespace korvane::cli {

int RunReportingErrors(const char* command, const char* usage,
                       const std::function<int(CommandFiles&)>& body) {
  CommandFiles files;
  try {
    return body(files);
  } catch (const CliUsageError& e) {
    std::fprintf(stderr, "korvane-dupes %s: %s\n%s", command, e.what(), usage);
    return 2;
  } catch (const EInputError& e) {
    std::fprintf(stderr, "%s\n", files.Shown(FlatText(e.LocatedWithDetail())).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-dupes %s: %s\n", command,
                 files.Shown(FlatText(e.what())).c_str());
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

void CliArgs::ExpectPositional(std::size_t count, std::string_view names) const {
  if (positional_.size() < count)
    throw CliUsageError("missing " + std::string(names));
  if (positional_.size() > count) {
    throw CliUsageError("unexpected argument '" + positional_[count] + "'");
  }
}

}  // namespace korvane::cli
