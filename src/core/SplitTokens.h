#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Splits one line into blank-separated tokens, the one rule used for every
// table, SMF and list line: any character at or below code 32 separates, runs
// of separators count as one, and a token that starts with a double quote runs
// to the next lone double quote ("" inside stands for one quote) and loses its
// enclosing quotes.
std::vector<std::string> SplitTokens(std::string_view line);

// Same rule, appending into an existing vector so hot loops can reuse storage.
void SplitTokensInto(std::string_view line, std::vector<std::string>& tokens);

}  // namespace korvane
