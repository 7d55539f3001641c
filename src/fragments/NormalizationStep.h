#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "fragments/MolBlockNormalizer.h"

namespace korvane {

// The normalization step of the fragment run in order-independent mode: hands
// each record's MOL lines to the normalizer and, when it cannot normalize a
// record, keeps the lines as written, warns once naming the file and the
// record, and counts the record for the run's summary. One object per thread:
// the normalizer may be shared, the step may not.
class NormalizationStep {
 public:
  NormalizationStep(const MolBlockNormalizer& normalizer, MessageSink& messages,
                    std::string sdfPath);

  // The lines to fragment: the normalized block (held by this object until
  // the next call) or, when the record cannot be normalized, molLines
  // themselves. record is the 1-based record number for the warning.
  std::span<const std::string> Apply(std::span<const std::string> molLines, std::int64_t record);

  std::int64_t NormalizedCount() const { return normalized_; }
  std::int64_t KeptAsWrittenCount() const { return keptAsWritten_; }

  // One line for the run's summary, e.g.
  // "Order-independent mode: 498 records normalized, 2 kept as written."
  std::string Summary() const;

 private:
  const MolBlockNormalizer& normalizer_;
  MessageSink& messages_;
  std::string sdfPath_;
  std::vector<std::string> normalizedLines_;
  std::int64_t normalized_ = 0;
  std::int64_t keptAsWritten_ = 0;
};

}  // namespace korvane
