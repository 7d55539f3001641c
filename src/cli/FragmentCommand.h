#pragma once

#include <string>
#include <vector>

namespace korvane::cli {

// `korvane-dupes fragments` and `korvane-dupes smf` are one run that stops
// after the fragment-list file or goes on to the SMF file.
struct FragmentCommandShape {
  const char* name;   // "fragments" or "smf"
  const char* usage;  // printed on a usage error and for --help
  bool writeSmf;
};

// Parses the arguments, runs, reports. Exit status: 0 done, 1 failed on its
// input (the message is "<file>:<line>: <message>" on stderr, and no file is
// left half-written), 2 bad usage.
int RunFragmentCommand(const FragmentCommandShape& shape, const std::vector<std::string>& args);

}  // namespace korvane::cli
