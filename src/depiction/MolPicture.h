#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/MessageSink.h"

namespace korvane {

// The drawing of a MOL block as the window draws it, width x height pixels,
// encoded as PNG. What the drawing cannot read is said through `messages`
// (the picture is then blank).
std::string MolPicturePng(const std::vector<std::string>& lines, int width, int height,
                          MessageSink& messages);

// Bytes as base64 text (RFC 4648, with padding), for data URIs.
std::string Base64(std::string_view bytes);

}  // namespace korvane
