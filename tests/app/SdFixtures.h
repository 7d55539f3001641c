#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace korvane::testing {

// Small SD records written by the tests themselves: a chain of atoms (one
// symbol per character, single bonds, "=" before a symbol makes that bond
// double) laid out along x from `dx`, so the same chain at another `dx` is
// the same compound drawn elsewhere.
inline std::string MolBlock(const std::string& name, const std::string& chain, double dx = 0.0) {
  std::vector<std::string> symbols;
  std::vector<int> bondTypes;
  int nextBond = 1;
  for (char c : chain) {
    if (c == '=') {
      nextBond = 2;
      continue;
    }
    if (!symbols.empty())
      bondTypes.push_back(nextBond);
    nextBond = 1;
    symbols.emplace_back(1, c);
  }
  std::string text = name + "\r\n  test\r\n\r\n";
  char line[96];
  std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\r\n", symbols.size(),
                bondTypes.size());
  text += line;
  for (size_t i = 0; i < symbols.size(); ++i) {
    std::snprintf(line, sizeof line,
                  "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\r\n",
                  dx + 1.5 * static_cast<double>(i), (i % 2) * 0.75, 0.0, symbols[i].c_str());
    text += line;
  }
  for (size_t i = 0; i < bondTypes.size(); ++i) {
    std::snprintf(line, sizeof line, "%3zu%3zu%3d  0  0  0  0\r\n", i + 1, i + 2, bondTypes[i]);
    text += line;
  }
  return text + "M  END\r\n";
}

using DataItems = std::vector<std::pair<std::string, std::string>>;

inline std::string SdRecord(const std::string& name, const std::string& chain, double dx,
                            const DataItems& items) {
  std::string text = MolBlock(name, chain, dx);
  for (const auto& [item, value] : items)
    text += ">  <" + item + ">\r\n" + value + "\r\n\r\n";
  return text + "$$$$\r\n";
}

}  // namespace korvane::testing
