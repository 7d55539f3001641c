// One side of a check against a collection.
#include "analysis/CollectionRows.h"

#include <limits>
#include <memory>
#include <optional>

#include "core/EInputError.h"
#include "core/ThreadCount.h"
#include "fragments/FragmentDescriptorRun.h"
#include "rdkit/RdkitNormalizer.h"
#include "sdf/SdfRecordReader.h"

namespace korvane {

void CollectionRows::AddSdf(const std::string& path, const std::string& sourcePath, bool skipBad,
                            int threads, ProgressSink& progress, MessageSink& messages) {
  Source source;
  source.path = sourcePath;
  source.stamp = SourceStamp::Of(path);

  FragmentDescriptorRun run(path, 0);
  run.FragmentListPath.clear();
  run.Threads = ThreadCount(threads);
  std::optional<RdkitNormalizer> normalizer;
  if (level != MatchingLevel::AsWritten) {
    run.Normalizer = &normalizer.emplace(level);
    run.LevelCaption = MatchingLevelCaption(level);
  }
  run.SkipBadRecords = skipBad;
  run.CountWhileReading = true;
  run.WriteFragmentList(progress, messages);
  std::shared_ptr<TSMFv2_object> matrix = run.BuildMatrix(progress);
  if (!matrix)
    throw EInputError(path, 0, "the fragment counts were not kept");
  const std::int32_t count = matrix->CompoundCount();
  if (static_cast<std::int64_t>(records.size()) + count > std::numeric_limits<std::int32_t>::max())
    throw EInputError(path, 0, "more records than one collection can number");

  // Where each record starts and its title, from one more pass over the
  // bytes: the fragment run cuts the file the same way, so the numbers agree.
  const std::int32_t sourceIndex = static_cast<std::int32_t>(sources.size());
  const std::size_t first = records.size();
  SdfRecordReader reader(path, SdfRecordReader::Mode::Skip);
  reader.SetKeep(SdfRecordReader::Keep::MolBlock);
  SdfRecord record;
  while (reader.Next(record)) {
    Record r;
    r.source = sourceIndex;
    r.offset = record.Offset;
    r.title = std::string(record.Title());
    records.push_back(std::move(r));
  }
  if (static_cast<std::int32_t>(records.size() - first) != count) {
    records.resize(first);
    throw EInputError(path, 0,
                      "the file changed while it was being read (" + std::to_string(count) +
                          " records fragmented, a different number found after)");
  }
  for (const FragmentDescriptorRun::SkippedRecord& s : run.Skipped()) {
    if (s.Compound >= 1 && s.Compound <= count)
      records[first + static_cast<std::size_t>(s.Compound - 1)].skipped = true;
  }
  PackedCellRows adopted = columns.Adopt(*matrix);
  matrix.reset();
  rows.Concatenate(std::move(adopted));
  source.records = count;
  sources.push_back(std::move(source));
}

}  // namespace korvane
