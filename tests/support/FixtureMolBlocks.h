#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvane::testing {

// The MOL blocks (header to "M  END") of an SD file, indexed from 1 as the
// tools number compounds; element 0 is empty.
inline std::vector<std::vector<std::string>> FixtureMolBlocks(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> blocks(1);
  std::vector<std::string> current;
  bool inBlock = true;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line == "$$$$") {
      blocks.push_back(current);
      current.clear();
      inBlock = true;
    } else if (inBlock) {
      current.push_back(line);
      inBlock = line != "M  END";
    }
  }
  return blocks;
}

}  // namespace korvane::testing
