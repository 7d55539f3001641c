#pragma once

// The descriptor files a session has loaded for the analyses that follow:
// the last descriptor table and the last SMF matrix, each kept until a load
// of its own kind replaces it, so that the kind chosen when the analysis
// starts decides which of the two is compared. Shared with the pair store
// of an analysis, which keeps them for "RECALCULATE".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analysis/AnalysisRun.h"
#include "core/MessageSink.h"
#include "descriptors/DescriptorFileKind.h"
#include "descriptors/DescriptorTable.h"
#include "descriptors/TSMFv2_object.h"

namespace korvane {

class LoadedDescriptors {
 public:
  // The source an analysis of a file of this kind compares: Smf for SMF
  // files, Table for the text kinds.
  static AnalysisSource SourceOf(DescriptorFileKind kind);

  // Loads a descriptor file of `kind` as LoadDescriptorFile reads it and
  // returns its status ("TXT File loaded. 2 compounds; 3 descriptors.").
  // A table is read into the table held, resized, so cells that a short line
  // does not supply keep their earlier values. Nothing, and nothing changes,
  // when there is nothing to load: no such file, the SVM kind, or a TXT
  // header that is not two tokens (said through `messages`). EInputError for
  // a malformed file; nothing changes then either.
  std::optional<std::string> Load(DescriptorFileKind kind, const std::string& path,
                                  MessageSink& messages);

  // The counts of the last load.
  std::int32_t Compounds() const { return compounds_; }
  std::int32_t Descriptors() const { return descriptors_; }

  const std::shared_ptr<const DescriptorTable>& Table() const { return table_; }
  const std::shared_ptr<TSMFv2_object>& Smf() const { return smf_; }
  // The matrix of an SMF file the analysis wrote itself.
  void SetSmf(std::shared_ptr<TSMFv2_object> smf) { smf_ = std::move(smf); }

  // Points `request` at the data held, to be compared as `source`.
  void PointAt(AnalysisRequest& request, AnalysisSource source) const;

 private:
  std::int32_t compounds_ = 0;
  std::int32_t descriptors_ = 0;
  std::shared_ptr<const DescriptorTable> table_;
  std::shared_ptr<TSMFv2_object> smf_;
};

}  // namespace korvane
