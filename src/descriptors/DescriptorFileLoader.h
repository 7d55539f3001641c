#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/MessageSink.h"
#include "descriptors/DescriptorData.h"
#include "descriptors/DescriptorFileKind.h"

namespace korvane {

// Reads a descriptor file of the chosen kind into `data` and returns the
// status text ("TXT File loaded. 2 compounds; 3 descriptors." and the like).
//
// Returns nothing, with `data` untouched, when there is nothing to load: the
// file does not exist, the kind is SVM, or a TXT file's first line is not two
// tokens (then "Invalid File Format - Please check your descriptor file." goes
// to `messages`).
//
// A load either completes or changes nothing: a bad value, a missing token or
// an unreadable file raise EInputError naming the file and line (with the
// conversion message users know, e.g. "'1,5' is not a valid floating point
// value"), and `data` keeps its previous counts, table, matrix and path, so no
// half-read table or matrix is ever analysed.
//
// A table load resizes the previous table, so cells that the new file does not
// supply keep their earlier values; values beyond the descriptor count of a
// line are ignored.
std::optional<std::string> LoadDescriptorFile(DescriptorFileKind kind, const std::string& path,
                                              DescriptorData& data, MessageSink& messages);

// The status text of a load: prefix + n + " compounds; " + d + " descriptors.".
std::string DescriptorLoadStatus(const char* prefix, std::int32_t compounds,
                                 std::int32_t descriptors);

}  // namespace korvane
