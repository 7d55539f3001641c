/*
 * Splits lines into tokens at blanks and control characters, with quotes holding a token together.
 */
#include "core/SplitTokens.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using Tokens = std::vector<std::string>;

// A quote opens a quoted token only at its start, so x"y stays whole. The "\x1f" literal ends
// before "b", which would otherwise be read as another hex digit.
TEST(SplitTokens, SeparatorsQuotesAndControlCharacters) {
  struct Case {
    std::string line;
    Tokens tokens;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"2 3", {"2", "3"}},
      {"  a\t\tb  c ", {"a", "b", "c"}},
      {"a\x01\x1f"
       "b",
       {"a", "b"}},
      {"\"two words\" x", {"two words", "x"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"\"open ended", {"open ended"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"x\"y", {"x\"y"}},
      {"1.5 -2 6E1\r", {"1.5", "-2", "6E1"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitTokens(c.line), c.tokens) << c.line;
}

}  // namespace
}  // namespace korvane
