/*
 * Turns short atom and bond lists into the lines of a V2000 record, and collects messages in call
 * order. Atoms makes unmarked atoms, which MolLines formats with the bonds. Nothing is checked, so
 * a test can write odd records.
 */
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
  // The widths are minimums: 12 atoms and 9 bonds give " 12  9", while a count of 1000 would push
  // the later columns right.
  std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000", atoms.size(),
                bonds.size());
  lines.emplace_back(buf);
  for (const TestAtom& a : atoms) {
    // Padding the symbol to three characters keeps the mark in columns 40 to 42; a longer symbol
    // shifts it.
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
