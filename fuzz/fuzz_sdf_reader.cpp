// Feeds arbitrary bytes to the SD file reader as a file: record count, MOL
// blocks, whole records, property values and the property names; then to the
// record reader (whole file and two ranges), the command line's quick scan
// (which must all find the same records and the same damage) and the cleaned
// copy. Any error must come out as EInputError or EConvertError, never as a
// crash or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "sdf/CleanedSdf.h"
#include "core/ProgressSink.h"
#include "sdf/SdfFile.h"
#include "sdf/SdfRecordReader.h"
#include "sdf/SdfShapeScan.h"

namespace {

std::string TempPath() {
  return "/tmp/korvane-fuzz-sdf-" + std::to_string(::getpid()) + ".sdf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = TempPath();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0)
      std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  try {
    korvane::SdfFile sdf(path);
    const std::int32_t count = sdf.RecordCount();
    // The first records and the last one, plus numbers around the ends.
    for (std::int32_t n : {-1, 0, 1, 2, 3, count - 1, count, count + 1}) {
      try {
        sdf.ReadMolBlock(n);
      } catch (const korvane::EInputError&) {
      }
      try {
        sdf.ReadRecord(n);
      } catch (const korvane::EInputError&) {
      }
      try {
        sdf.RecordFirstLine(n);
      } catch (const korvane::EInputError&) {
      }
      for (const char* name : {"MW", "", "NAME", ">"}) {
        try {
          sdf.ReadProperty(n, name);
        } catch (const korvane::EInputError&) {
        } catch (const korvane::EConvertError&) {
        }
      }
    }
    for (const char* name : {"MW", "", "NAME", ">"})
      sdf.HasDataItem(name);
    korvane::Available_PROP(path);

    // The record reader, the command line's checks and the cleaned copy read
    // the same bytes.
    korvane::SdfRecordReader reader(path, korvane::SdfRecordReader::Mode::Skip);
    korvane::SdfRecord record;
    std::int32_t closed = 0;
    std::int32_t firstOpen = 0;
    bool unclosed = false;
    while (reader.Next(record)) {
      for (const korvane::SdfRecord::DataItem& item : record.DataItems())
        (void)item;
      if (record.Problem == korvane::SdfRecord::Damage::Unclosed) {
        unclosed = true;
        continue;
      }
      ++closed;
      if (record.Problem == korvane::SdfRecord::Damage::NoMolBlockEnd && firstOpen == 0)
        firstOpen = record.Number;
    }
    const korvane::SdfShape shape = korvane::ScanSdf(path);
    if (shape.records != count || closed != count || shape.openMolRecord != firstOpen ||
        (shape.unclosedLine != 0) != unclosed)
      __builtin_trap();
    // Two ranges cut at a byte the data chooses give the records once.
    const std::uint64_t cut = size > 0 ? data[0] % (size + 1) : 0;
    std::int32_t ranged = 0;
    for (const auto& [begin, end] :
         {std::pair<std::uint64_t, std::uint64_t>{0, cut}, {cut, UINT64_MAX}}) {
      korvane::SdfRecordReader range(path, begin, end, korvane::SdfRecordReader::Mode::Skip);
      while (range.Next(record))
        ranged += record.Problem == korvane::SdfRecord::Damage::Unclosed ? 0 : 1;
    }
    if (ranged != count)
      __builtin_trap();
    static const std::string out = "/tmp/korvane-fuzz-sdf-" + std::to_string(::getpid()) + ".SDF";
    std::vector<bool> present(static_cast<std::size_t>(count) + 1, true);
    for (std::size_t i = 2; i < present.size(); i += 2)
      present[i] = false;
    korvane::NullProgress progress;
    korvane::WriteCleanedSdf(path, out, present, count, progress);
  } catch (const korvane::EInputError&) {
  }
  return 0;
}
