#pragma once

#include <cstdint>
#include <string>

#include "core/EInputError.h"

namespace korvane {

// A descriptor file (table or SMF) that holds fewer compound rows than its
// counts line promises. The message names the file itself, since the window
// shows the bare message.
inline EInputError ShortFileError(const std::string& path, std::int32_t promised,
                                  std::int32_t found) {
  return EInputError("", 0,
                     path + ": the counts line promises " + std::to_string(promised) +
                         " compounds, but the file holds only " + std::to_string(found) +
                         (found == 1 ? " compound row" : " compound rows") +
                         "; nothing was loaded.");
}

}  // namespace korvane
