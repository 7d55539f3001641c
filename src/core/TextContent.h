#pragma once

// What a file must look like to be read as text at all, checked where its
// bytes are first met (the copy of a stream, the first pass over a file):
// files of another kind are named instead of being read as one odd record,
// and a line has a bounded length, so a hostile file cannot make a reader
// hold gigabytes for one line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/EInputError.h"

namespace korvane {

// The longest line read, 32 MiB. MOL block lines are short (80 columns in
// V2000; V3000 continues long entries on further lines), but data items may
// hold a picture, a sequence or a long SMILES on one line; no real value
// comes near this, and one line of it fits any machine the program runs on.
inline constexpr std::size_t kMaxLineBytes = std::size_t{32} << 20;

// The refusal of a line longer than kMaxLineBytes.
EInputError LineTooLongError(const std::string& path, std::int64_t line);

// The refusal of a NUL byte at `offset` (counted in the file's text, after
// any decompression): no text file holds one.
EInputError BinaryDataError(const std::string& path, std::uint64_t offset);

// What the file is when its first bytes (a few kilobytes, or the whole file
// if shorter) show a kind that is not text to read: "a tar archive: unpack it
// first", "xz-compressed: only gzip is read", "UTF-16 text: ...", and so on.
// Nothing for text, and nothing for a gzip stream (read elsewhere).
std::optional<std::string> ForeignContent(std::string_view head);

// How many first bytes ForeignContent wants to see.
inline constexpr std::size_t kContentHeadBytes = 4096;

}  // namespace korvane
