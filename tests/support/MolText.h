#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/MessageSink.h"

namespace korvane::testing {

struct TestAtom {
  std::string symbol;
  int mark = 0;
};
struct TestBond {
  int a, b, type;
};

// V2000 lines of one record (header, counts, atoms, bonds, "M  END"), the
// way drawing programs write them.
inline std::vector<std::string> MolLines(const std::vector<TestAtom>& atoms,
                                         const std::vector<TestBond>& bonds) {
  std::vector<std::string> lines = {"test", "  -KORVANE-", ""};
  char buf[128];
  std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000", atoms.size(),
                bonds.size());
  lines.emplace_back(buf);
  for (const TestAtom& a : atoms) {
    std::snprintf(buf, sizeof buf,
                  "    0.0000    0.0000    0.0000 %-3s 0  0%3d  0  0  0  0  0  0  0  0  0",
                  a.symbol.c_str(), a.mark);
    lines.emplace_back(buf);
  }
  for (const TestBond& b : bonds) {
    std::snprintf(buf, sizeof buf, "%3d%3d%3d  0  0  0  0", b.a, b.b, b.type);
    lines.emplace_back(buf);
  }
  lines.emplace_back("M  END");
  return lines;
}

// The same record as a V3000 CTAB, each atom's mark as its CFG= (0 to 3 in
// V3000). With `continued`, every atom and bond entry is cut in the middle of
// a number and goes on in the next line.
inline std::vector<std::string> V3000MolLines(const std::vector<TestAtom>& atoms,
                                              const std::vector<TestBond>& bonds,
                                              bool continued = false) {
  std::vector<std::string> lines = {"test", "  -KORVANE-", "",
                                    "  0  0  0     0  0            999 V3000", "M  V30 BEGIN CTAB"};
  lines.push_back("M  V30 COUNTS " + std::to_string(atoms.size()) + " " +
                  std::to_string(bonds.size()) + " 0 0 0");
  auto add = [&](const std::string& entry, std::size_t cut) {
    if (!continued) {
      lines.push_back("M  V30 " + entry);
      return;
    }
    lines.push_back("M  V30 " + entry.substr(0, cut) + "-");
    lines.push_back("M  V30 " + entry.substr(cut));
  };
  lines.push_back("M  V30 BEGIN ATOM");
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    std::string entry = std::to_string(i + 1) + " " + atoms[i].symbol + " 1.25 0 0 0";
    if (atoms[i].mark != 0)
      entry += " CFG=" + std::to_string(atoms[i].mark);
    add(entry, entry.find('.') + 1);  // "1 C 1." and "25 0 0 0"
  }
  lines.push_back("M  V30 END ATOM");
  if (!bonds.empty()) {
    lines.push_back("M  V30 BEGIN BOND");
    for (std::size_t j = 0; j < bonds.size(); ++j) {
      const std::string entry = std::to_string(j + 1) + " " + std::to_string(bonds[j].type) + " " +
                                std::to_string(bonds[j].a) + " " + std::to_string(bonds[j].b);
      add(entry, entry.size() - 1);
    }
    lines.push_back("M  V30 END BOND");
  }
  lines.push_back("M  V30 END CTAB");
  lines.emplace_back("M  END");
  return lines;
}

inline std::vector<TestAtom> Atoms(std::initializer_list<const char*> symbols) {
  std::vector<TestAtom> out;
  for (const char* s : symbols)
    out.push_back({s, 0});
  return out;
}

// Keeps every message box for inspection.
class RecordingSink : public MessageSink {
 public:
  struct Message {
    Kind kind;
    std::string caption, text;
  };
  void Show(Kind kind, const std::string& caption, const std::string& text) override {
    messages.push_back({kind, caption, text});
  }
  std::vector<Message> messages;
};

}  // namespace korvane::testing
