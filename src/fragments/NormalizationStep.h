#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "fragments/MolBlockNormalizer.h"

namespace korvane {

// The normalization step of the fragment run in order-independent mode: hands
// each record's MOL lines to the normalizer and, when it cannot normalize a
// record, keeps the lines as written, warns once naming the file and the
// record, and counts the record for the run's summary.
class NormalizationStep {
 public:
  NormalizationStep(const MolBlockNormalizer& normalizer, MessageSink& messages,
                    std::string sdfPath);

  // Replaces molLines by their normalized block; record is the 1-based
  // record number used in the warning.
  void Apply(std::vector<std::string>& molLines, std::int64_t record);

  std::int64_t NormalizedCount() const { return normalized_; }
  std::int64_t KeptAsWrittenCount() const { return keptAsWritten_; }

  // One line for the run's summary, e.g.
  // "Order-independent mode: 498 records normalized, 2 kept as written."
  std::string Summary() const;

 private:
  const MolBlockNormalizer& normalizer_;
  MessageSink& messages_;
  std::string sdfPath_;
  std::vector<std::string> scratch_;
  std::int64_t normalized_ = 0;
  std::int64_t keptAsWritten_ = 0;
};

}  // namespace korvane
