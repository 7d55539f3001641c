#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "core/ProgressSink.h"
#include "descriptors/TSMFv2_object.h"
#include "sdf/MolBlockNormalizer.h"

namespace korvane {

class FragmentNameCollector;
class NormalizationStep;

// The fragment descriptor run without the window: cuts each record's MOL
// block out of the SD file, lists its sequence (type 3, 2 to 8 atoms) and
// typed atom-centred (type 7) fragments into the fragment-list file, collects
// the distinct fragment names and writes the SMF file of their counts.
//
//   FragmentDescriptorRun run(sdfPath, compounds);   // compounds: "$$$$" lines
//   run.FragmentListPath = "Mols_Frags.tmp";         // the default
//   run.SmfPath = ...;                               // default: sdfPath with ".SMF"
//   run.Run(progress, messages);
//
// Both files are written under temporary names and renamed when complete, so
// a failed or cancelled run leaves the files of an earlier run as they were.
// Errors are EInputError: "no structures" for a count of 0, the reader's
// reading-error text with the SD file's line, and the file errors of core.
class FragmentDescriptorRun {
 public:
  FragmentDescriptorRun(std::string SdfPath, std::int32_t Compounds);
  ~FragmentDescriptorRun();

  // Empty: no fragment-list file; the names and counts are kept in memory
  // only, for BuildMatrix.
  std::string FragmentListPath = "Mols_Frags.tmp";
  std::string SmfPath;
  std::string Title = "All fragments";
  // Threads that generate fragments (records are still written in file
  // order); 1 keeps everything on the calling thread, 0 takes one per core.
  int Threads = 1;
  // The structure and parent levels: each record's MOL block goes through this
  // normalizer before it is fragmented; none (the default) fragments the
  // blocks as written. Records it cannot normalize are warned about and kept.
  const MolBlockNormalizer* Normalizer = nullptr;
  // Opens the normalization summary ("Structure level", "Parent level").
  std::string LevelCaption = "Structure level";
  // A record that cannot be read stops the run (EInputError at its line);
  // with this set it is skipped instead: its block in the fragment-list file
  // is empty (so its SMF row is empty and the numbering stays), the reader's
  // messages for it are dropped, and it is listed in Skipped().
  bool SkipBadRecords = false;
  // The run takes every record of the file and counts them as it reads
  // them (the count given is not used; Compounds() is the count afterwards),
  // and refuses a damaged file as CheckSdfShape (strict) does: one reading
  // of the file instead of a scan before the run. What the run refuses or
  // says waits for the whole file: a damaged file is refused first, then one
  // without records ("no structures"), then the rest, as when the file is
  // scanned first; messages are shown once the file is known to be whole.
  bool CountWhileReading = false;
  struct SkippedRecord {
    std::int32_t Compound = 0;
    std::int64_t Line = 0;  // the failing line of the SD file
    std::string Title;      // the record's first line
    std::string Reason;     // the reading error's text
  };
  // The records skipped by the last WriteFragmentList, in file order.
  const std::vector<SkippedRecord>& Skipped() const { return Skipped_; }

  // After WriteFragmentList with a normalizer: its summary line and the
  // records kept as written; "" and 0 without one.
  std::string NormalizationSummary() const;
  // Records the normalizer could not read, fragmented as written instead.
  std::int64_t KeptAsWrittenCount() const;
  std::int64_t KeptAsWritten() const;

  // F1-F3: writes the fragment-list file.
  void WriteFragmentList(ProgressSink& progress, MessageSink& messages);
  // F4-F5: collects the names and writes the SMF file; returns the number of
  // columns.
  std::int32_t WriteSmf(ProgressSink& progress);
  // Both; returns the number of columns.
  std::int32_t Run(ProgressSink& progress, MessageSink& messages);

  // WriteSmf in two steps, for a caller that wants the matrix before the file
  // is on disk. BuildMatrix gives the matrix as loading the SMF file would
  // leave it (title, counts, names, cells, SdfFileName; no statistics), or
  // null when WriteFragmentList kept no counts for it (then use WriteSmf).
  // WriteSmfOf then writes the file of that matrix, the same bytes WriteSmf
  // writes; it only reads the matrix and this object, so it may run on
  // another thread meanwhile.
  std::shared_ptr<TSMFv2_object> BuildMatrix(ProgressSink& progress);
  void WriteSmfOf(const TSMFv2_object& matrix, ProgressSink& progress) const;

  const std::string& SdfPath() const { return SdfPath_; }
  std::int32_t Compounds() const { return Compounds_; }
  // The compound being fragmented (1-based), for messages shown meanwhile.
  std::int32_t CurrentCompound() const { return CurrentCompound_.load(); }

 private:
  void WriteRecords(ProgressSink& progress, MessageSink& messages);
  void WriteSequential(ProgressSink& progress, MessageSink& messages);
  void WriteParallel(ProgressSink& progress, MessageSink& messages, int workers);

  std::string SdfPath_;
  std::int32_t Compounds_;
  std::atomic<std::int32_t> CurrentCompound_{0};
  // Names collected while writing the fragment-list file at CollectedFrom_.
  std::unique_ptr<FragmentNameCollector> Names_;
  // Each compound's distinct fragment texts and counts, kept with the names
  // so the SMF file is written without reading the fragment-list file back.
  struct Counts;
  std::unique_ptr<Counts> Counts_;
  std::string CollectedFrom_;
  // The column names of the matrix BuildMatrix built, for WriteSmfOf.
  std::vector<std::string> MatrixNames_;
  std::unique_ptr<NormalizationStep> Normalization_;
  // Whether the last WriteRecords read structures (not as written), so that
  // names differing only in letter case are distinct columns.
  bool CaseSensitiveNames_ = false;
  std::vector<SkippedRecord> Skipped_;
};

// The distinct lines of a fragment-list file in the iteration order of the
// case-insensitive string hash that collects them: the SMF column order.
// Progress may be null.
std::vector<std::string> CollectFragmentNames(const std::string& FileName, ProgressSink* Progress,
                                              bool caseSensitive = false);

}  // namespace korvane
