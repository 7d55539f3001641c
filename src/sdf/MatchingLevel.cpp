/*
 * Gives each matching level its name, caption and option word, and turns a word back into its
 * level. The caption and the word build on MatchingLevelName, and parsing compares with
 * MatchingLevelWord, so both directions share one spelling.
 */
#include "sdf/MatchingLevel.h"

namespace korvane {

std::string_view MatchingLevelName(MatchingLevel level) {
  switch (level) {
    case MatchingLevel::AsWritten:
      return "as written";
    case MatchingLevel::Structure:
      return "structure";
    case MatchingLevel::Parent:
      return "parent";
  }
  return "structure";
}

std::string MatchingLevelCaption(MatchingLevel level) {
  if (level == MatchingLevel::AsWritten)
    return "As written";
  std::string caption(MatchingLevelName(level));
  // This arithmetic needs a name that starts with a lower-case ASCII letter: "parent" becomes
  // "Parent level".
  caption[0] = static_cast<char>(caption[0] - 'a' + 'A');
  return caption + " level";
}

std::string_view MatchingLevelWord(MatchingLevel level) {
  return level == MatchingLevel::AsWritten ? "as-written" : MatchingLevelName(level);
}

std::optional<MatchingLevel> MatchingLevelFromWord(std::string_view word) {
  // A new level must join this list, or its word is not recognized.
  for (MatchingLevel level :
       {MatchingLevel::AsWritten, MatchingLevel::Structure, MatchingLevel::Parent}) {
    if (word == MatchingLevelWord(level))
      return level;
  }
  return std::nullopt;
}

}  // namespace korvane
