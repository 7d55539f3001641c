#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace korvane::testing {

// The MOL block of a molecule too large for V2000, as V3000 lines (no line
// ends, through "M  END"): a chain of `atoms` atoms laid out as a snake in
// rows of 30, every fifth bond double, a ring closed at the start of each
// row, and some N and O atoms placed where their valences stay normal (no
// double bond and no ring closure at them). `dx` moves the whole
// drawing, so the same molecule can be written twice with other coordinates.
inline std::vector<std::string> LargeV3000Block(int atoms, const std::string& name = "large",
                                                double dx = 0.0) {
  constexpr int kRow = 30;
  struct Bond {
    int a, b, type;
  };
  std::vector<Bond> bonds;
  for (int i = 1; i < atoms; ++i)
    bonds.push_back({i, i + 1, i % 5 == 0 ? 2 : 1});
  for (int start = 1; start + 5 <= atoms; start += kRow)
    bonds.push_back({start, start + 5, 1});

  std::vector<std::string> lines = {name, "  korvane-tests", "",
                                    "  0  0  0     0  0            999 V3000", "M  V30 BEGIN CTAB"};
  lines.push_back("M  V30 COUNTS " + std::to_string(atoms) + " " + std::to_string(bonds.size()) +
                  " 0 0 0");
  lines.push_back("M  V30 BEGIN ATOM");
  char buf[128];
  for (int i = 1; i <= atoms; ++i) {
    const int row = (i - 1) / kRow;
    const int column = (i - 1) % kRow;
    const int x = row % 2 == 0 ? column : kRow - 1 - column;
    const char* symbol = "C";
    if (i % 5 == 2 && (i / 5) % 3 == 0)
      symbol = "N";
    else if (i % 5 == 3 && (i / 5) % 4 == 1)
      symbol = "O";
    std::snprintf(buf, sizeof buf, "M  V30 %d %s %.4f %.4f 0 0", i, symbol, dx + 1.3 * x,
                  -1.5 * row - (x % 2) * 0.4);
    lines.push_back(buf);
  }
  lines.push_back("M  V30 END ATOM");
  lines.push_back("M  V30 BEGIN BOND");
  for (std::size_t j = 0; j < bonds.size(); ++j) {
    std::snprintf(buf, sizeof buf, "M  V30 %zu %d %d %d", j + 1, bonds[j].type, bonds[j].a,
                  bonds[j].b);
    lines.push_back(buf);
  }
  lines.push_back("M  V30 END BOND");
  lines.push_back("M  V30 END CTAB");
  lines.push_back("M  END");
  return lines;
}

}  // namespace korvane::testing
