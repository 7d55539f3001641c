#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Text from a file as valid UTF-8: bytes that do not form UTF-8 are read as
// Latin-1 (what older SD files hold), so a page declared UTF-8 shows "é"
// rather than a replacement mark, and valid UTF-8 passes unchanged.
std::string Utf8Text(std::string_view bytes);

}  // namespace korvane
