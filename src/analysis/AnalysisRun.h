#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BackgroundTask.h"
#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "descriptors/DescriptorFileKind.h"
#include "descriptors/DescriptorTable.h"
#include "pairs/DuplicateRule.h"
#include "pairs/PairStore.h"
#include "pairs/PairStoreFactory.h"
#include "descriptors/TSMFv2_object.h"
#include "fragments/FragmentDescriptorRun.h"
#include "sdf/MatchingLevel.h"
#include "sdf/MolBlockNormalizer.h"
#include "sdf/SdfShapeScan.h"

namespace korvane {

// Where the descriptors of an analysis come from.
enum class AnalysisSource {
  Fragments,  // no descriptor file: the fragment descriptor run
  Smf,        // a loaded SMF matrix ("SMF File" checked)
  Table       // a loaded TXT or Dragon table (another kind checked)
};

// What "Analyze" and `korvane-dupes find` hand to the analysis run.
struct AnalysisRequest {
  AnalysisSource source = AnalysisSource::Fragments;
  std::string sdfPath;         // SdfPath
  std::int32_t compounds = 0;  // NbCompounds as it stands (records, or the descriptor file's count)

  // The descriptor path: the loaded data (shared with the store, which keeps
  // it for "RECALCULATE"). For a table, descriptors = NbDescriptors.
  std::shared_ptr<const TSMFv2_object> smf;
  std::shared_ptr<const DescriptorTable> table;
  std::int32_t descriptors = 0;

  // The fragment run: where its two files go, and how many threads generate
  // fragments (0: one per core).
  std::string fragmentListPath = "Mols_Frags.tmp";
  std::string smfPath;  // empty: the SD path with its extension replaced by ".SMF"
  int threads = 0;
  // How each record is read before its fragments are counted: as written
  // (the default here, the fragment rules on the block itself), or, at the
  // structure and parent levels, its MOL block normalized with RDKit first.
  // The front ends ask for the structure level unless told otherwise.
  MatchingLevel level = MatchingLevel::AsWritten;
  // A normalizer of the caller's own, used instead of the level's (a test
  // that watches the blocks the run cuts).
  const MolBlockNormalizer* normalizer = nullptr;
  // Records that cannot be read are skipped (empty rows, no pairs) instead
  // of stopping the run; AnalysisResult::skipped lists them.
  bool skipBadRecords = false;
  // The fragment run counts the records as it reads them (compounds is not
  // used) and refuses a damaged SD file the way CheckSdfShape (strict) does,
  // before anything else it refuses: instead of ScanSdf before the run.
  bool countRecordsWhileReading = false;

  // The fragment run may return while its SMF file is still being written
  // (the matrix is built in memory and compared meanwhile); the caller then
  // calls AnalysisResult::FinishFiles before it relies on the file or reports
  // success. Off: RunAnalysis returns with the file complete.
  bool smfFileInBackground = false;
  // Off: no SMF file at all when the matrix is built in memory (a caller
  // that only wants the pairs); result.smfPath is then empty. An empty
  // fragmentListPath likewise writes no fragment-list file.
  bool writeSmfFile = true;

  DuplicateRule rule;
  PairStoreChoice storeChoice = PairStoreChoice::Automatic;
};

// What the run leaves for the window's state or the command line.
struct AnalysisResult {
  std::int32_t compounds = 0;    // NbCompounds afterwards
  std::int32_t descriptors = 0;  // NbDescriptors afterwards
  // After the fragment run: the SMF file written and loaded (the window shows
  // its path in the descriptor box and keeps the matrix as SmfMatrix), and the
  // status it showed ("SMF File loaded. 12 compounds; 40 descriptors.").
  std::string smfPath;
  std::shared_ptr<TSMFv2_object> smf;
  std::string loadedStatus;
  // After a fragment run in order-independent mode, its summary ("Order-
  // independent mode: 498 records normalized, 2 kept as written."); else "".
  std::string normalizationSummary;
  // Records the level's normalizer could not read (kept as written).
  std::int64_t keptAsWritten = 0;
  // The records skipped as unreadable (request.skipBadRecords), in file
  // order; they take part in no pair.
  std::vector<FragmentDescriptorRun::SkippedRecord> skipped;
  // Who duplicates whom, under request.rule.
  std::unique_ptr<PairStore> store;
  // The SMF file being written (request.smfFileInBackground); dropping the
  // result unfinished stops the writer and keeps the previous file.
  std::unique_ptr<BackgroundTask> smfWriter;

  // Waits for the SMF file: throws the writer's error, EInputError when the
  // file is not there afterwards, ECancelled when `progress` asks to stop
  // meanwhile. Does nothing more when there is no file to wait for.
  void FinishFiles(const ProgressSink* progress = nullptr);
};

// The analysis run of "Analyze" and of `korvane-dupes find` / `clean
// --keep-first`, up to a ready pair store:
//   - Fragments: the fragment descriptor run writes the fragment-list file and
//     the SMF file, which is loaded (statistics, scaling 1) and compared with
//     the SMF distance;
//   - Smf: the SMF distance over the loaded matrix;
//   - Table: the Euclidean distance over the loaded table.
// Compounds 1..compounds take part (the SMF file's own count after the
// fragment run). Small sets keep every distance in the full matrix, larger
// ones go to the pair index (PairStoreFactory); either gives the same pairs.
//
// Touches no global state and no widget: the window may call it on a worker
// thread, provided its sinks may be called from that thread. Statuses go to
// progress.SetStatus ("Calculations in progress ...      37 %", "Writing SMF
// file ...", the loaded status); the run does not clear them at the end, the
// caller's finish does. Cancel through the progress sink (ECancelled).
//
// Errors: EInputError for files and records (SD file, line, reading-error
// text; "no structures" when there is no record; the SMF file missing after
// the writer ran), std::invalid_argument when the loaded data has fewer
// compounds or descriptors than asked for, or when the data the source needs
// was not given. Nothing under a final name is left half written.
AnalysisResult RunAnalysis(const AnalysisRequest& request, ProgressSink& progress,
                           MessageSink& messages);

// Loads a descriptor file of the kind given for the descriptor path of an
// analysis (as the descriptor row's "Open" does) and points `request` at it:
// source, compounds (the file's count), the matrix or table, descriptors.
// Returns the load status ("TXT File loaded. 2 compounds; 3 descriptors.").
// EInputError when the file is missing, a folder, unreadable or malformed
// (the TXT header check also shows "Invalid File Format - Please check your
// descriptor file." through `messages`); the SVM kind loads nothing and is
// refused with std::invalid_argument.
std::string LoadAnalysisDescriptors(DescriptorFileKind kind, const std::string& path,
                                    AnalysisRequest& request, MessageSink& messages);

}  // namespace korvane
