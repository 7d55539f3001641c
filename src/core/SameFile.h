#pragma once

#include <string>
#include <vector>

namespace korvane {

// True when writing to `output` would replace `input`: both exist and are
// one file (device and inode, so links and other spellings count), or, when
// either does not exist yet, their absolute paths agree once "." and ".."
// and the links of the existing part are resolved. "-" (the standard
// streams) is never the same file as a named one.
bool IsSameFile(const std::string& output, const std::string& input);

// Throws EInputError before anything is written when `output` is one of the
// inputs: "Refused to write <output>: it is the input file <input>. Nothing
// was written." Empty names are skipped.
void RefuseOverwritingInput(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace korvane
