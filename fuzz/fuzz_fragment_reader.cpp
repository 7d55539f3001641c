// Feeds arbitrary bytes, split into lines as a record is, to the fragment
// reader and both generators the analysis uses (types 3 and 7, 2 to 8 atoms).
// A malformed record must end in TFragmentException, never in a crash, a hang
// or memory growth without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "fragments/FragmentList.h"
#include "fragments/TFragment.h"
#include "fragments/TFragmentException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty())
    lines.push_back(line);

  static korvane::NullMessageSink messages;
  // One object kept across inputs, as the fragment run keeps one per file,
  // and a fresh one per input.
  static korvane::TFragment* shared = new korvane::TFragment(messages);
  korvane::TFragment fresh(messages);
  korvane::FragmentList out;
  for (korvane::TFragment* fragment : {&fresh, shared}) {
    fragment->Reset();
    for (int type : {3, 7}) {
      try {
        fragment->GenerateFragments(lines, out, type, 2, 8, false);
      } catch (const korvane::TFragmentException&) {
      }
    }
  }
  return 0;
}
