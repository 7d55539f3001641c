#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::cli {

// A command line that does not fit the command's usage (exit status 2).
class CliUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CommandFiles;

// The one place where what a subcommand throws becomes its exit status and
// its message on stderr: 2 with the usage for a CliUsageError, 1 with the
// file and line for an EInputError, 1 for anything else. The body gets the
// command's files, which outlive it (a background writer may still use the
// work folder), so messages name an input copied from a stream as the user
// gave it.
int RunReportingErrors(const char* command, const char* usage,
                       const std::function<int(CommandFiles&)>& body);

// The arguments of one subcommand: positional arguments in order and
// "--name value" (or "--name=value") options. "--help" / "-h" set Help.
//
//   CliArgs a(args, {"--out", "--frags"});   // the options that take a value
//   a.ExpectPositional(1, "<sdf>");
//   std::string out = a.Value("--out").value_or("Mols_Frags.tmp");
class CliArgs {
 public:
  // Throws CliUsageError for an unknown option, an option without its value
  // or one given twice.
  CliArgs(const std::vector<std::string>& args, std::vector<std::string_view> valueOptions);

  bool Help() const { return help_; }
  const std::vector<std::string>& Positional() const { return positional_; }
  std::optional<std::string> Value(std::string_view option) const;
  // A value that must be a whole number in [low, high].
  std::optional<int> IntValue(std::string_view option, int low, int high) const;
  // A value that must be a distance: a finite number, 0 or more.
  std::optional<double> DistanceValue(std::string_view option) const;
  // Throws CliUsageError unless exactly `count` positional arguments came;
  // `names` describes them for the message ("<sdf>").
  void ExpectPositional(std::size_t count, std::string_view names) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string, std::less<>> values_;
  bool help_ = false;
};

}  // namespace korvane::cli
