#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/MessageSink.h"
#include "sdf/MolBlockNormalizer.h"

namespace korvane {

// The normalization step of the fragment run in order-independent mode: hands
// each record's MOL lines to the normalizer and, when it cannot normalize a
// record, keeps the lines as written, warns once naming the file and the
// record, and counts the record for the run's summary.
//
// One object serves a whole run, also when several threads fragment records:
// each thread brings its own buffer and message sink.
class NormalizationStep {
 public:
  // Caption of the step's warnings, by which a front end can tell them apart.
  static constexpr char kCaption[] = "Normalization";

  // levelCaption opens the summary: "Structure level", "Parent level".
  NormalizationStep(const MolBlockNormalizer& normalizer, std::string sdfPath,
                    std::string levelCaption = "Structure level");

  // The lines to fragment: the normalized block, held in buffer, or, when the
  // record cannot be normalized, molLines themselves. record is the 1-based
  // record number for the warning, which goes to messages.
  std::span<const std::string> Apply(std::span<const std::string> molLines, std::int64_t record,
                                     std::vector<std::string>& buffer, MessageSink& messages);

  std::int64_t NormalizedCount() const { return normalized_.load(); }
  std::int64_t KeptAsWrittenCount() const { return keptAsWritten_.load(); }

  // One line for the run's summary, e.g.
  // "Structure level: 498 records normalized, 2 kept as written."
  std::string Summary() const;

 private:
  const MolBlockNormalizer& normalizer_;
  const std::string sdfPath_;
  const std::string levelCaption_;
  std::atomic<std::int64_t> normalized_{0};
  std::atomic<std::int64_t> keptAsWritten_{0};
};

}  // namespace korvane
