#include "sdf/CleanedSdf.h"

#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/Rounding.h"
#include "core/SameFile.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"

namespace korvane {

std::string CleanedSdfPath(const std::string& sdfPath) {
  return ChangeFileExt(sdfPath, "_cleaned.SDF");
}

void WriteCleanedSdf(const std::string& sdfPath, const std::string& outPath,
                     const std::vector<bool>& present, std::int32_t count, ProgressSink& progress) {
  // An SD file called "x_cleaned" would otherwise be its own cleaned copy.
  RefuseOverwritingInput(outPath, {sdfPath});
  TextFileReader in(sdfPath);
  TextFileWriter out(outPath);
  std::string line;
  for (std::int32_t i = 1; i <= count; ++i) {
    const bool keep = static_cast<std::size_t>(i) >= present.size() || present[i];
    bool closed = false;
    while (in.ReadLine(line)) {
      if (keep)
        out.WriteLine(line);
      if (line == "$$$$") {
        closed = true;
        break;
      }
    }
    if (!closed) {
      // The destructor of `out` drops the temporary file.
      throw EInputError(sdfPath, in.LineNumber(),
                        "the file ends inside compound " + std::to_string(i) + ": " +
                            std::to_string(count) + " records closed by \"$$$$\" were expected, " +
                            std::to_string(i - 1) + " found; no cleaned file was written");
    }
    progress.Step(ProgressPercent(i, count));
  }
  out.Commit();
  progress.ResetPercent();
  progress.SetPercent(0);
}

}  // namespace korvane
