#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// How two records must agree to be duplicates, that is, how each record is
// read before its fragments are counted.
enum class MatchingLevel {
  // The fragment rules on each record exactly as written: atom order,
  // hydrogens drawn as atoms and the drawn Kekule form all count.
  AsWritten,
  // The structure as a chemist reads it: atoms in a canonical order,
  // hydrogens folded into their heavy atoms, aromatic rings perceived,
  // charges, isotopes and radicals from the property lines or the atom block.
  Structure,
  // The structure level, of the parent a registration system keeps: salts
  // and solvents set aside, charges neutralized where a neutral form exists,
  // the canonical tautomer.
  Parent,
};

// "as written", "structure", "parent": as summaries and logs name the level.
std::string_view MatchingLevelName(MatchingLevel level);

// "Structure level", "Parent level", "As written": the caption of what the
// level says of a run.
std::string MatchingLevelCaption(MatchingLevel level);

// The word of a command-line option: "as-written", "structure", "parent".
std::string_view MatchingLevelWord(MatchingLevel level);
std::optional<MatchingLevel> MatchingLevelFromWord(std::string_view word);

}  // namespace korvane
