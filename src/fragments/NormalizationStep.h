#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

  // A record kept as written that then could not be read at all is no
  // record kept: it is skipped or stops the run, and the summary says so.
  void Unkeep() { --keptAsWritten_; }

  std::int64_t NormalizedCount() const { return normalized_.load(); }
  std::int64_t KeptAsWrittenCount() const { return keptAsWritten_.load(); }

  // One line for the run's summary, e.g.
  // "Structure level: 498 records normalized, 2 kept as written."
  std::string Summary() const;

 private:
  // What RDKit made of a V2000 block, kept for the copies of one structure
  // (the block without its header and coordinates): the fragment reader sees
  // neither, so a copy takes the first one's reading instead of its own.
  struct Reading {
    bool normalized = false;
    std::string text;     // the block made, lines joined by LF, when normalized
    std::string problem;  // why not, otherwise
  };
  // A copy key is kept as 128 bits of its hash: two different structures
  // share one with probability about 2^-128, and a kept reading costs the
  // block made and little more, so the readings of many more structures fit
  // in the memory set aside for them.
  struct CopyId {
    std::uint64_t low = 0, high = 0;
    bool operator==(const CopyId&) const = default;
  };
  struct CopyIdHash {
    std::size_t operator()(const CopyId& id) const { return static_cast<std::size_t>(id.low); }
  };
  // False when the block has no key (V3000, or counts that do not fit).
  static bool CopyKey(std::span<const std::string> molLines, CopyId& id);
  const Reading* Known(const CopyId& id);
  void Remember(const CopyId& id, const std::vector<std::string>* lines,
                const std::string& problem);

  const MolBlockNormalizer& normalizer_;
  const std::string sdfPath_;
  const std::string levelCaption_;
  std::mutex mutex_;
  // Keys met once, by hash: only a structure met again is worth keeping.
  std::unordered_set<std::uint64_t> metOnce_;
  std::unordered_map<CopyId, Reading, CopyIdHash> readings_;
  std::size_t keptBytes_ = 0;
  std::atomic<std::int64_t> normalized_{0};
  std::atomic<std::int64_t> keptAsWritten_{0};
};

}  // namespace korvane
