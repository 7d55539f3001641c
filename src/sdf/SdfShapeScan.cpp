#include "sdf/SdfShapeScan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/EInputError.h"
#include "core/TextFileReader.h"

namespace korvane {

SdfShape ScanSdf(const std::string& sdfPath) {
  { TextFileReader probe(sdfPath); }  // the usual errors: missing file, folder, permission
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
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    if (got == 0)
      break;
    const char* p = buffer.data();
    const char* end = p + got;
    while (p < end) {
      const char* nl =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!nl) {
        carry.append(p, end);
        break;
      }
      if (!carry.empty()) {
        carry.append(p, nl);
        onLine(carry.data(), carry.size());
        carry.clear();
      } else {
        onLine(p, static_cast<std::size_t>(nl - p));
      }
      p = nl + 1;
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    throw EInputError(sdfPath, scan.LineNumber() + 1, "Read error");
  if (!carry.empty())
    onLine(carry.data(), carry.size());
  return scan.Shape();
}

void CheckSdfShape(const std::string& sdfPath, const SdfShape& shape, bool strict) {
  const bool open = shape.openMolRecord != 0;
  if (strict && shape.unclosedLine != 0 && (!open || shape.unclosedLine < shape.openMolLine)) {
    throw UnclosedRecordError(sdfPath, shape.unclosedLine);
  }
  if (open)
    throw NoMolBlockEndError(sdfPath, shape.openMolRecord, shape.openMolLine);
}

}  // namespace korvane
