// Feeds arbitrary bytes to the SD file reader as a file: record count, MOL
// blocks, whole records, property values and the property names. Any error
// must come out as EInputError or EConvertError, never as a crash or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/MessageSink.h"
#include "descriptors/SdfFile.h"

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
  korvane::NullMessageSink messages;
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
          sdf.ReadProperty(n, name, 0.0, messages);
        } catch (const korvane::EInputError&) {
        } catch (const korvane::EConvertError&) {
        }
      }
    }
    korvane::Available_PROP(path);
  } catch (const korvane::EInputError&) {
  }
  return 0;
}
