// One side of a check against a collection.
#include "analysis/CollectionRows.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/ThreadCount.h"
#include "fragments/FragmentDescriptorRun.h"
#include "rdkit/RdkitNormalizer.h"
#include "sdf/SdfRecordReader.h"

namespace korvane {

std::vector<FragmentDescriptorRun::SkippedRecord> CollectionRows::AddSdf(
    const std::string& path, const std::string& sourcePath, bool skipBad, int threads,
    ProgressSink& progress, MessageSink& messages) {
  Source source;
  source.path = sourcePath;
  // The stamp is the user's file's: `path` may be a copy read in its place
  // (a gzip file unpacked, a SMILES file made into records), and a later
  // check looks at the file under the source's name.
  // A pipe given in the user's name is drained by now: only a regular file
  // can be looked at again.
  std::error_code ec;
  const bool userFile = sourcePath != path && std::filesystem::is_regular_file(sourcePath, ec);
  source.stamp = SourceStamp::Of(userFile ? sourcePath : path);
  std::vector<FragmentDescriptorRun::SkippedRecord> skipped;

  // Where each record starts and its title, from a pass over the bytes of
  // its own while the records are fragmented: the fragment run cuts the file
  // the same way, so the numbers agree.
  const std::int32_t sourceIndex = static_cast<std::int32_t>(sources.size());
  std::vector<Record> found;
  std::future<void> located = std::async(std::launch::async, [&path, &found, sourceIndex] {
    SdfRecordReader reader(path, SdfRecordReader::Mode::Skip);
    reader.SetKeep(SdfRecordReader::Keep::MolBlock);
    SdfRecord record;
    while (reader.Next(record)) {
      Record r;
      r.source = sourceIndex;
      r.offset = record.Offset;
      r.title = std::string(record.Title());
      found.push_back(std::move(r));
    }
  });
  std::shared_ptr<TSMFv2_object> matrix;
  try {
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
    matrix = run.BuildMatrix(progress);
    if (!matrix)
      throw EInputError(path, 0, "the fragment counts were not kept");
    skipped = run.Skipped();
  } catch (...) {
    located.wait();
    throw;
  }
  located.get();
  const std::int32_t count = matrix->CompoundCount();
  if (static_cast<std::int64_t>(records.size()) + count > std::numeric_limits<std::int32_t>::max())
    throw EInputError(path, 0, "more records than one collection can number");
  if (static_cast<std::int64_t>(found.size()) != count) {
    throw EInputError(path, 0,
                      "the file changed while it was being read (" + std::to_string(count) +
                          " records fragmented, " + std::to_string(found.size()) + " found)");
  }
  const std::size_t first = records.size();
  records.insert(records.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
  for (const FragmentDescriptorRun::SkippedRecord& s : skipped) {
    if (s.Compound >= 1 && s.Compound <= count)
      records[first + static_cast<std::size_t>(s.Compound - 1)].skipped = true;
  }
  PackedCellRows adopted = columns.Adopt(*matrix);
  matrix.reset();
  rows.Concatenate(std::move(adopted));
  source.records = count;
  sources.push_back(std::move(source));
  return skipped;
}

void CollectionRows::AddRows(const CollectionRows& other) {
  std::vector<std::int32_t> column(static_cast<std::size_t>(other.columns.Count()) + 1, 0);
  for (std::int32_t k = 1; k <= other.columns.Count(); ++k)
    column[static_cast<std::size_t>(k)] = columns.ColumnOf(other.columns.Name(k));
  const auto firstSource = static_cast<std::int32_t>(sources.size());
  sources.insert(sources.end(), other.sources.begin(), other.sources.end());
  std::vector<SparseCell> cells;
  for (std::int32_t m = 0; m < other.Count(); ++m) {
    Record r = other.records[static_cast<std::size_t>(m)];
    r.source += firstSource;
    records.push_back(std::move(r));
    cells.clear();
    for (const SparseCell c : other.rows.Row(m))
      cells.push_back({column[static_cast<std::size_t>(c.Column)], c.Count});
    std::sort(cells.begin(), cells.end(),
              [](const SparseCell& a, const SparseCell& b) { return a.Column < b.Column; });
    rows.Append(std::span<const SparseCell>(cells));
  }
}

}  // namespace korvane
