#include "fragments/NormalizationStep.h"

#include <functional>
#include <optional>
#include <utility>

#include "core/NumberText.h"

// Header-only, as for the fragment count keys.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace korvane {

NormalizationStep::NormalizationStep(const MolBlockNormalizer& normalizer, std::string sdfPath,
                                     std::string levelCaption)
    : normalizer_(normalizer),
      sdfPath_(std::move(sdfPath)),
      levelCaption_(std::move(levelCaption)) {}

namespace {

// Memory for the readings of repeated structures (about 60000 of drug size
// at the parent level, where a reading costs most); a set of distinct
// structures meets none twice and keeps nothing but their hashes.
constexpr std::size_t kMaxKeptBytes = std::size_t{128} << 20;
// What a kept reading costs beside its text: the map's node and strings.
constexpr std::size_t kReadingOverhead = 96;
constexpr std::size_t kMaxMetOnce = std::size_t{4} << 20;

}  // namespace

bool NormalizationStep::CopyKey(std::span<const std::string> molLines, CopyId& id) {
  if (molLines.size() < 4 || molLines[3].find("V3000") != std::string::npos)
    return false;
  // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
  const std::optional<std::int32_t> atoms = TryStrToInt(std::string_view(molLines[3]).substr(0, 3));
  if (!atoms || *atoms < 0 || molLines.size() < 4 + static_cast<std::size_t>(*atoms))
    return false;
  // Every record passes here, copies or not: the key is hashed as it is
  // read, never gathered into one string.
  XXH3_state_t state;
  XXH3_128bits_reset(&state);
  const auto add = [&state](std::string_view bytes) {
    XXH3_128bits_update(&state, bytes.data(), bytes.size());
  };
  add(molLines[3]);
  for (std::size_t i = 4; i < molLines.size(); ++i) {
    add("\n");
    // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
    const std::string_view line = molLines[i];
    if (i < 4 + static_cast<std::size_t>(*atoms))
      add(line.size() > 30 ? line.substr(30) : std::string_view());
    else
      add(line);
  }
  const XXH128_hash_t hash = XXH3_128bits_digest(&state);
  id.low = hash.low64;
  id.high = hash.high64;
  return true;
}

const NormalizationStep::Reading* NormalizationStep::Known(const CopyId& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = readings_.find(id);
  return it == readings_.end() ? nullptr : &it->second;
}

void NormalizationStep::Remember(const CopyId& id, const std::vector<std::string>* lines,
                                 const std::string& problem) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (keptBytes_ >= kMaxKeptBytes || readings_.count(id) != 0)
    return;
  if (!normalizer_.Costly() && metOnce_.size() < kMaxMetOnce && metOnce_.insert(id.low).second)
    return;  // first met: not worth a copy yet
  Reading reading;
  reading.normalized = lines != nullptr;
  if (lines) {
    for (const std::string& line : *lines) {
      reading.text += line;
      reading.text += '\n';
    }
  }
  reading.problem = problem;
  keptBytes_ += reading.text.size() + reading.problem.size() + kReadingOverhead;
  readings_.emplace(id, std::move(reading));
}

namespace {

// Splits a kept reading's LF-ended lines into buffer, reusing its strings.
void SplitInto(const std::string& text, std::vector<std::string>& buffer) {
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (used == buffer.size())
      buffer.emplace_back();
    buffer[used++].assign(text, at, end - at);
    at = end + 1;
  }
  buffer.resize(used);
}

}  // namespace

std::span<const std::string> NormalizationStep::Apply(std::span<const std::string> molLines,
                                                      std::int64_t record,
                                                      std::vector<std::string>& buffer,
                                                      MessageSink& messages) {
  CopyId id;
  const bool keyed = CopyKey(molLines, id);
  std::string problem;
  // A reading kept never changes once made, so it is read outside the lock.
  if (const Reading* known = keyed ? Known(id) : nullptr) {
    if (known->normalized) {
      SplitInto(known->text, buffer);
      ++normalized_;
      return buffer;
    }
    problem = known->problem;
  } else if (normalizer_.Normalize(molLines, buffer, problem)) {
    if (keyed)
      Remember(id, &buffer, problem);
    ++normalized_;
    return buffer;
  } else if (keyed) {
    Remember(id, nullptr, problem);
  }
  ++keptAsWritten_;
  messages.Show(MessageSink::Kind::Warning, kCaption,
                sdfPath_ + ": record " + std::to_string(record) +
                    ": the structure could not be normalized (" +
                    (problem.empty() ? std::string("no reason given") : problem) +
                    "); its fragments follow the atom order as written.");
  return molLines;
}

std::string NormalizationStep::Summary() const {
  const std::int64_t normalized = normalized_.load();
  return levelCaption_ + ": " + std::to_string(normalized) +
         (normalized == 1 ? " record" : " records") + " normalized, " +
         std::to_string(keptAsWritten_.load()) + " kept as written.";
}

}  // namespace korvane
