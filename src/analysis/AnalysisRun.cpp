/*
 * Turns an analysis request into a pair store ready to be asked which compounds duplicate each
 * other. Control branches on the request's source: the fragment path generates descriptors from
 * the SD file, builds or reloads a matrix and may leave a writer task behind, while the other two
 * compare data already loaded into the request. That loading is a separate step that must come
 * first for those sources. A result holding a writer task has to be finished before its SMF file
 * is relied upon.
 */
#include "analysis/AnalysisRun.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/ThreadCount.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/TextFileReader.h"
#include "descriptors/DescriptorFileLoader.h"
#include "pairs/ExcludingPairStore.h"
#include "fragments/FragmentDescriptorRun.h"
#include "rdkit/RdkitNormalizer.h"

namespace korvane {

namespace {

[[noreturn]] void ThrowSmfMissing(const std::string& path) {
  throw EInputError(path, 0, "the SMF file is missing after it was written; nothing was analysed");
}

// Compound and descriptor counts come from the finished matrix, not from the request, so they hold
// even when the records are counted during reading.
AnalysisResult FragmentRun(const AnalysisRequest& request, ProgressSink& progress,
                           MessageSink& messages) {
  AnalysisResult result;
  auto run = std::make_shared<FragmentDescriptorRun>(request.sdfPath, request.compounds);
  run->FragmentListPath = request.fragmentListPath;
  // An empty path must not overwrite the one the run chose for itself; the path really used is
  // read back from the run further down.
  if (!request.smfPath.empty())
    run->SmfPath = request.smfPath;
  run->Threads = ThreadCount(request.threads);
  // Declared at function level because the run keeps only a raw pointer to it: inside the if block
  // it would be destroyed before the records are read.
  std::optional<RdkitNormalizer> normalizer;
  run->Normalizer = request.normalizer;
  if (!request.normalizer && request.level != MatchingLevel::AsWritten) {
    run->Normalizer = &normalizer.emplace(request.level);
    run->LevelCaption = MatchingLevelCaption(request.level);
  }
  run->SkipBadRecords = request.skipBadRecords;
  run->CountWhileReading = request.countRecordsWhileReading;
  run->WriteFragmentList(progress, messages);
  // The run may outlive this call (its SMF file written in the background);
  // the normalizer is needed only while the records are read.
  run->Normalizer = nullptr;
  result.skipped = run->Skipped();
  result.normalizationSummary = run->NormalizationSummary();
  result.keptAsWritten = run->KeptAsWrittenCount();
  progress.SetStatus("Writing SMF file ...");
  result.smfPath = run->SmfPath;

  // A null matrix means it was not built in memory; the SMF file is then written in the foreground
  // and loaded back, whatever writeSmfFile says.
  std::shared_ptr<TSMFv2_object> smf = run->BuildMatrix(progress);
  const bool inMemory = smf != nullptr;
  if (!inMemory) {
    run->WriteSmf(progress);
    // The writer renames its file into place only when complete; a file that
    // is not there now was removed under the run, and analysing whatever
    // matrix was loaded before would answer for other compounds.
    if (!FileExists(result.smfPath))
      ThrowSmfMissing(result.smfPath);
    smf = std::make_shared<TSMFv2_object>();
    smf->LoadFromFile(result.smfPath);
  }
  result.descriptors = smf->DescriptorCount();
  result.compounds = smf->CompoundCount();
  // Statistics and scaling change the matrix, so both come before the writer thread and the pair
  // store start sharing it.
  smf->ComputeColumnStatistics();
  smf->SetScaling(1);
  if (inMemory && !request.writeSmfFile) {
    result.smfPath.clear();
  } else if (inMemory) {
    // The matrix is the one the file will hold, and it no longer changes:
    // compare it while the file is written.
    std::shared_ptr<const TSMFv2_object> matrix = smf;
    // The task holds shared pointers to the run and the matrix, which keeps both alive after this
    // function returns.
    result.smfWriter =
        std::make_unique<BackgroundTask>([run, matrix](const std::atomic<bool>& stop) {
          StopFlagProgress quiet(stop);
          run->WriteSmfOf(*matrix, quiet);
        });
  }
  result.loadedStatus =
      DescriptorLoadStatus("SMF File loaded. ", result.compounds, result.descriptors);
  progress.SetStatus(result.loadedStatus);
  result.smf = smf;
  progress.ResetPercent();
  result.store =
      MakeSmfPairStore(smf, result.compounds, request.rule, request.storeChoice, progress);
  if (!result.skipped.empty()) {
    // Slot 0 stays unused because compounds are numbered from 1: with 5 compounds there are 6
    // slots, and skipping record 3 sets slot 3.
    std::vector<bool> excluded(static_cast<std::size_t>(result.compounds) + 1, false);
    for (const FragmentDescriptorRun::SkippedRecord& s : result.skipped) {
      if (s.Compound >= 1 && s.Compound <= result.compounds)
        excluded[static_cast<std::size_t>(s.Compound)] = true;
    }
    result.store =
        std::make_unique<ExcludingPairStore>(std::move(result.store), std::move(excluded));
  }
  // Even a caller that wants the file complete gains from the overlap, since the wait starts only
  // after the pair store is made.
  if (!request.smfFileInBackground)
    result.FinishFiles(&progress);
  return result;
}

}  // namespace

AnalysisResult RunAnalysis(const AnalysisRequest& request, ProgressSink& progress,
                           MessageSink& messages) {
  switch (request.source) {
    case AnalysisSource::Fragments:
      return FragmentRun(request, progress, messages);
    // The result's own smf stays null here; AnalysisDistance then falls back to the matrix in the
    // request.
    case AnalysisSource::Smf: {
      if (!request.smf)
        throw std::invalid_argument("No SMF file is loaded. Please load one.");
      AnalysisResult result;
      result.compounds = request.compounds;
      result.descriptors = request.smf->DescriptorCount();
      progress.ResetPercent();
      result.store = MakeSmfPairStore(request.smf, request.compounds, request.rule,
                                      request.storeChoice, progress);
      return result;
    }
    case AnalysisSource::Table: {
      if (!request.table) {
        throw std::invalid_argument("No TXT or Dragon descriptor file is loaded. Please load one.");
      }
      AnalysisResult result;
      result.compounds = request.compounds;
      result.descriptors = request.descriptors;
      progress.ResetPercent();
      result.store = MakeTablePairStore(request.table, request.compounds, request.descriptors,
                                        request.rule, request.storeChoice, progress);
      return result;
    }
  }
  throw std::invalid_argument("Unknown descriptor source");
}

// The file is checked after the wait because a writer that ended without error does not prove its
// file is still there.
void AnalysisResult::FinishFiles(const ProgressSink* progress) {
  if (!smfWriter)
    return;
  // Taking the task out of the result first makes a second call return at once, even when the wait
  // throws.
  std::unique_ptr<BackgroundTask> writer = std::move(smfWriter);
  writer->Wait(progress);
  if (!FileExists(smfPath))
    ThrowSmfMissing(smfPath);
}

// The request is changed only after the load has succeeded, so a refused kind or malformed file
// leaves its earlier source and data in place.
std::string LoadAnalysisDescriptors(DescriptorFileKind kind, const std::string& path,
                                    AnalysisRequest& request, MessageSink& messages) {
  if (kind == DescriptorFileKind::Svm) {
    throw std::invalid_argument("SVM descriptor files cannot be analysed");
  }
  { TextFileReader probe(path); }  // "File not found", a folder, no permission
  DescriptorData data;
  std::optional<std::string> status = LoadDescriptorFile(kind, path, data, messages);
  if (!status) {
    // The loader has shown "Invalid File Format - ..." already.
    throw EInputError(path, 1, "line 1 must hold two numbers: the compounds and the descriptors");
  }
  request.compounds = data.NbCompounds;
  request.descriptors = data.NbDescriptors;
  if (kind == DescriptorFileKind::Smf) {
    request.source = AnalysisSource::Smf;
    request.smf = std::shared_ptr<const TSMFv2_object>(std::move(data.SmfMatrix));
  } else {
    request.source = AnalysisSource::Table;
    request.table = std::make_shared<const DescriptorTable>(std::move(data.DescTable));
  }
  return *status;
}

}  // namespace korvane
