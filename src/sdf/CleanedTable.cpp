/*
 * Makes the cleaned table by copying the source's raw bytes and leaving out the ranges of the
 * absent rows, so quoting, line ends and the header stay exactly as they were. One forward pass
 * does it: a single position moves through the file, and each stretch up to it is either written
 * or dropped. The row offsets must therefore rise in file order.
 */
#include "sdf/CleanedTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/EInputError.h"
#include "core/Rounding.h"
#include "core/SameFile.h"
#include "core/TextFileWriter.h"
#include "core/WorkFolder.h"

namespace korvane {

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string CleanedTablePath(const std::string& givenPath, const InputFormat& format) {
  const std::string plain = WithoutGzipExt(givenPath);
  const std::size_t slash = plain.find_last_of('/');
  const std::size_t dot = plain.find_last_of('.');
  // A dot before the last slash belongs to a folder: "runs.v2/data" has no extension of its own,
  // so the format's is added.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot + 1 == plain.size())
    return plain + "_cleaned" + format.Extension();
  return plain.substr(0, dot) + "_cleaned" + plain.substr(dot);
}

void WriteCleanedTable(const TableRows& rows, const std::string& outPath,
                       const std::vector<bool>& present, ProgressSink& progress,
                       const std::function<void()>& beforeCommit) {
  RefuseOverwritingInput(outPath, {rows.SourcePath});
  std::unique_ptr<std::FILE, CloseFile> in(std::fopen(rows.SourcePath.c_str(), "rb"));
  if (!in) {
    throw EInputError(rows.SourcePath, 0,
                      std::string("Cannot open file: ") + std::strerror(errno));
  }
  TextFileWriter out(outPath);
  std::vector<char> buffer(1 << 16);
  std::uint64_t at = 0;
  // Copies the source's bytes [at, to) and leaves `at` at `to` (UINT64_MAX:
  // the end of the file).
  auto copyTo = [&](std::uint64_t to, bool keep) {
    while (at < to) {
      // The minimum is taken in 64 bits, so even a request for the whole rest of the file is cut
      // to the buffer's 65536 bytes before the cast.
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), to - at));
      const std::size_t got = std::fread(buffer.data(), 1, want, in.get());
      if (got == 0 && to == UINT64_MAX)
        break;
      // A row's bounds came from an earlier reading, so running out of bytes before one means the
      // source is now shorter.
      if (got == 0) {
        throw EInputError(rows.SourcePath, 0,
                          "the file ends at byte " + std::to_string(at) +
                              ", before the rows read from it; no cleaned file was written");
      }
      // Dropped bytes are read as well, which keeps the counter equal to the file's own position.
      if (keep)
        out.Write(std::string_view(buffer.data(), got));
      at += got;
    }
  };
  const std::int32_t count = rows.Count();
  for (std::int32_t n = 1; n <= count; ++n) {
    const bool kept = static_cast<std::size_t>(n) >= present.size() || present[n];
    if (!kept) {
      // With rows at bytes 10-20, 20-35 and 35-50 and the second absent, this writes 0-20 and
      // passes over 20-35; the final call writes from 35 on. Between two absent neighbours there
      // is nothing to write, and the first call does nothing.
      copyTo(rows.Offset(n), true);
      copyTo(rows.End(n), false);
    }
    progress.Step(ProgressPercent(n, count));
  }
  // The rest: kept rows, and whatever follows the last row.
  copyTo(UINT64_MAX, true);
  if (beforeCommit)
    beforeCommit();
  out.Commit();
  progress.ResetPercent();
  progress.SetPercent(0);
}

}  // namespace korvane
