/*
 * Reads an SD file in one pass to learn its shape, and turns that shape into the error to report.
 * ScanSdf first has CheckSdfContent turn away files whose first bytes show other content, then
 * cuts large blocks into lines and feeds them to an SdfShapeScan. CheckSdfShape opens no file: it
 * judges a finished SdfShape by the caller's strict and skippingBad flags, so one scan can be
 * judged under different settings.
 */
#include "sdf/SdfShapeScan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/EInputError.h"
#include "core/TextContent.h"
#include "core/TextFileReader.h"

namespace korvane {

void CheckSdfContent(const std::string& sdfPath) {
  { TextFileReader probe(sdfPath); }  // the usual errors: missing file, folder, permission
  std::FILE* f = std::fopen(sdfPath.c_str(), "rb");
  if (!f)
    throw EInputError(sdfPath, 0, std::string("Cannot open file: ") + std::strerror(errno));
  std::string head(kContentHeadBytes, '\0');
  // Cut to the bytes read: otherwise the zero padding left by a file shorter than the head would
  // be found below as a NUL.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  if (std::optional<std::string> kind = ForeignContent(head))
    throw EInputError(sdfPath, 0, *kind);
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
      static_cast<unsigned char>(head[1]) == 0x8b)
    throw EInputError(sdfPath, 0, "gzip-compressed twice: unpack it once with gunzip first");
  // Tested last, since compressed data often holds NULs too and would get the less helpful
  // message.
  if (const std::size_t nul = head.find('\0'); nul != std::string::npos)
    throw BinaryDataError(sdfPath, nul);
}

SdfShape ScanSdf(const std::string& sdfPath) {
  CheckSdfContent(sdfPath);
  std::FILE* f = std::fopen(sdfPath.c_str(), "rb");
  if (!f)
    throw EInputError(sdfPath, 0, std::string("Cannot open file: ") + std::strerror(errno));

  SdfShapeScan scan;
  auto onLine = [&](const char* p, std::size_t n) {
    if (n > 0 && p[n - 1] == '\r')
      --n;
    scan.Line(std::string_view(p, n));
  };

  std::vector<char> buffer(1 << 20);
  std::string carry;  // a line cut by the end of the buffer
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    if (got == 0)
      break;
    const char* p = buffer.data();
    const char* end = p + got;
    // Tested before offset moves on, while it is still the file position of the block's first
    // byte: a NUL at index 5 of the second full block gives 1048576 + 5 = 1048581.
    if (const void* nul = std::memchr(p, '\0', got)) {
      std::fclose(f);
      throw BinaryDataError(sdfPath, offset + static_cast<std::uint64_t>(
                                                  static_cast<const char*>(nul) - p));
    }
    offset += got;
    while (p < end) {
      const char* nl =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!nl) {
        carry.append(p, end);
        // Tested while the line is still growing, so a file without line breaks cannot pile up in
        // memory; the extra byte leaves room for a CR that onLine strips.
        if (carry.size() > kMaxLineBytes + 1) {
          std::fclose(f);
          throw LineTooLongError(sdfPath, scan.LineNumber() + 1);
        }
        break;
      }
      if (!carry.empty()) {
        carry.append(p, nl);
        if (carry.size() > kMaxLineBytes + 1) {
          std::fclose(f);
          throw LineTooLongError(sdfPath, scan.LineNumber() + 1);
        }
        onLine(carry.data(), carry.size());
        carry.clear();
      } else {
        if (static_cast<std::size_t>(nl - p) > kMaxLineBytes + 1) {
          std::fclose(f);
          throw LineTooLongError(sdfPath, scan.LineNumber() + 1);
        }
        onLine(p, static_cast<std::size_t>(nl - p));
      }
      p = nl + 1;
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    throw EInputError(sdfPath, scan.LineNumber() + 1, "Read error");
  // A last line without a line feed is still waiting in carry.
  if (!carry.empty())
    onLine(carry.data(), carry.size());
  return scan.Shape();
}

void CheckSdfShape(const std::string& sdfPath, const SdfShape& shape, bool strict,
                   bool skippingBad) {
  const bool open = shape.openMolRecord != 0 && !skippingBad;
  // Of two problems the earlier one is reported: with openMolLine 40 and unclosedLine 90 this test
  // fails, and the missing block end is thrown below.
  if (strict && shape.unclosedLine != 0 && (!open || shape.unclosedLine < shape.openMolLine)) {
    // Without a single record or MOL block the file is of another kind: say
    // what it starts with rather than where a record was cut.
    if (shape.records == 0 && !shape.anyMolEnd && shape.firstTextLine != 0) {
      // onLine strips just one CR at the end of a line, so a CR still in the text stands where no
      // LF followed.
      if (shape.firstText.find('\r') != std::string::npos) {
        throw EInputError(sdfPath, shape.firstTextLine,
                          "not an SD file as it stands: its lines end in CR alone (old Mac "
                          "text); convert the line ends to LF or CR LF");
      }
      throw EInputError(sdfPath, shape.firstTextLine,
                        "not an SD file: line " + std::to_string(shape.firstTextLine) + " is \"" +
                            shape.firstText + "\", and no \"$$$$\" line closes a record");
    }
    throw UnclosedRecordError(sdfPath, shape.unclosedLine);
  }
  if (open)
    throw NoMolBlockEndError(sdfPath, shape.openMolRecord, shape.openMolLine);
}

}  // namespace korvane
