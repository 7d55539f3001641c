/*
 * Copies an SD file record by record, leaving out the compounds marked absent. Reading, checking
 * and writing go in step, and the output is committed only after the last expected record has
 * passed, so an exception on the way leaves no finished copy.
 */
#include "sdf/CleanedSdf.h"

#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/Rounding.h"
#include "core/SameFile.h"
#include "core/TextFileWriter.h"
#include "sdf/SdfRecordReader.h"
#include "sdf/SdfRecordRules.h"

namespace korvane {

std::string CleanedSdfPath(const std::string& sdfPath) {
  return ChangeFileExt(sdfPath, "_cleaned.SDF");
}

void WriteCleanedSdf(const std::string& sdfPath, const std::string& outPath,
                     const std::vector<bool>& present, std::int32_t count, ProgressSink& progress,
                     bool copyOpenRecords, const std::function<void()>& beforeCommit) {
  // An SD file called "x_cleaned" would otherwise be its own cleaned copy.
  RefuseOverwritingInput(outPath, {sdfPath});
  SdfRecordReader in(sdfPath, SdfRecordReader::Mode::Skip);
  // Opened only after the check that the output is not the input.
  TextFileWriter out(outPath);
  SdfRecord record;
  for (std::int32_t i = 1; i <= count; ++i) {
    // The destructor of `out` drops the temporary file.
    if (!in.Next(record) || record.Problem == SdfRecord::Damage::Unclosed) {
      throw EInputError(sdfPath, in.LineNumber(),
                        "the file ends inside compound " + std::to_string(i) + ": " +
                            std::to_string(count) + " records closed by \"$$$$\" were expected, " +
                            std::to_string(i - 1) + " found; no cleaned file was written");
    }
    // A record the analysis refuses is not copied as if it were whole.
    if (record.Problem != SdfRecord::Damage::None &&
        !(copyOpenRecords && record.Problem == SdfRecord::Damage::NoMolBlockEnd))
      throw in.ErrorOf(record);
    // The checks above come first, so a damaged record stops the copy even when it would have been
    // left out.
    if (static_cast<std::size_t>(i) >= present.size() || present[i]) {
      for (const std::string& line : record.Lines())
        out.WriteLine(line);
      // The record's lines do not include the closing one, so it is written here.
      out.WriteLine(kSdfRecordEnd);
    }
    progress.Step(ProgressPercent(i, count));
  }
  // Runs when all records are written but not yet committed; an exception from it therefore
  // prevents the output.
  if (beforeCommit)
    beforeCommit();
  out.Commit();
  progress.ResetPercent();
  progress.SetPercent(0);
}

}  // namespace korvane
