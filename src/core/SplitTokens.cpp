/*
 * Cuts a line into tokens in one pass from left to right, with double quotes protecting
 * separators.
 */
#include "core/SplitTokens.h"

namespace korvane {

namespace {
inline bool IsSeparator(char c) {
  // Without the cast, UTF-8 bytes above 127 would be negative where char is signed and would count
  // as separators.
  return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

void SplitTokensInto(std::string_view line, std::vector<std::string>& tokens) {
  // Earlier contents are dropped, so line must not point into these strings.
  tokens.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && IsSeparator(line[i]))
      ++i;
    if (i >= n)
      break;
    std::string token;
    if (line[i] == '"') {
      ++i;
      // An unclosed quote runs to the end of the line, and "" alone gives an empty token. The text
      // a "b ""c"" d"e gives three tokens: a, then b "c" d, then e.
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            token.push_back('"');
            i += 2;
            continue;
          }
          ++i;  // closing quote
          break;
        }
        token.push_back(line[i]);
        ++i;
      }
      // Text glued to the closing quote starts the next token.
    } else {
      while (i < n && !IsSeparator(line[i]))
        token.push_back(line[i++]);
    }
    tokens.push_back(std::move(token));
  }
}

std::vector<std::string> SplitTokens(std::string_view line) {
  std::vector<std::string> tokens;
  SplitTokensInto(line, tokens);
  return tokens;
}

}  // namespace korvane
