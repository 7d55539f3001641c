/*
 * Recognises content that is not plain text from its leading bytes and words the refusals for it.
 * The checks only look at the bytes they are given and return a message or an error object;
 * throwing is left to the caller.
 */
#include "core/TextContent.h"

#include <algorithm>
#include <cstring>

namespace korvane {

namespace {

bool StartsWith(std::string_view head, std::string_view magic) {
  // substr stops at the end of a short head, so a head shorter than the signature simply does not
  // match.
  return head.substr(0, magic.size()) == magic;
}

// Every other byte NUL in the first line's worth of text: UTF-16 without a
// byte order mark.
bool LooksLikeUtf16(std::string_view head) {
  // Rounded down to an even count so that head[i + 1] stays in range: 13 bytes are examined as 12.
  const std::size_t n = std::min<std::size_t>(head.size(), 64) & ~std::size_t{1};
  if (n < 8)
    return false;
  std::size_t evenNul = 0;
  std::size_t oddNul = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    evenNul += head[i] == '\0';
    oddNul += head[i + 1] == '\0';
  }
  // ASCII letters in little-endian UTF-16 put every NUL at an odd index, in big-endian at an even
  // one; a mixture matches neither.
  return (evenNul == n / 2 && oddNul == 0) || (oddNul == n / 2 && evenNul == 0);
}

}  // namespace

EInputError LineTooLongError(const std::string& path, std::int64_t line) {
  return EInputError(path, line,
                     "the line is longer than " + std::to_string(kMaxLineBytes >> 20) +
                         " MiB, the most a line may hold: not a file to read as text");
}

EInputError BinaryDataError(const std::string& path, std::uint64_t offset) {
  return EInputError(path, 0,
                     "binary data (a NUL byte at byte " + std::to_string(offset) +
                         "), not a text file");
}

std::optional<std::string> ForeignContent(std::string_view head) {
  using namespace std::string_view_literals;
  if (StartsWith(head, "\xFF\xFE"sv) || StartsWith(head, "\xFE\xFF"sv) || LooksLikeUtf16(head))
    return "UTF-16 text: only ASCII or UTF-8 text is read (iconv -f UTF-16 -t UTF-8 converts it)";
  // The literal is split because \xFD7 would be read as one longer hex escape, and the sv suffix
  // keeps the NUL as part of the signature.
  if (StartsWith(head, "\xFD" "7zXZ\0"sv))
    return "xz-compressed: only gzip is read (unxz unpacks it)";
  // Plain text can begin with "BZh", so a digit from 1 to 9 and then a "1" must follow: "BZh91"
  // matches, "BZhang" does not.
  if (StartsWith(head, "BZh"sv) && head.size() > 3 && head[3] >= '1' && head[3] <= '9' &&
      head.size() > 4 && head[4] == '1')
    return "bzip2-compressed: only gzip is read (bunzip2 unpacks it)";
  if (StartsWith(head, "\x28\xB5\x2F\xFD"sv))
    return "zstd-compressed: only gzip is read (unzstd unpacks it)";
  if (StartsWith(head, "7z\xBC\xAF\x27\x1C"sv))
    return "a 7z archive: unpack it first";
  if (StartsWith(head, "PK\x03\x04"sv) || StartsWith(head, "PK\x05\x06"sv))
    return "a zip archive: unpack it first (unzip)";
  // A tar header names "ustar" at byte 257 of every member.
  if (head.size() >= 262 && head.substr(257, 5) == "ustar"sv)
    return "a tar archive: unpack it first (tar xf)";
  if (StartsWith(head, "%PDF-"sv))
    return "a PDF document, not a text file";
  if (StartsWith(head, "\x89PNG\r\n"sv))
    return "a PNG picture, not a text file";
  if (StartsWith(head, "\x1F\x9D"sv))
    return "compress (.Z) data: only gzip is read (uncompress unpacks it)";
  // No known signature matched, which does not prove the content is text; an empty head also ends
  // here.
  return std::nullopt;
}

}  // namespace korvane
