#pragma once

#include <string>

namespace korvane {

// The version of the RDKit library the program runs with (not the headers it
// was built against), e.g. "2022.09.3", for --version and bug reports.
std::string RdkitVersion();

}  // namespace korvane
