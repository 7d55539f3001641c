#include "fragments/NormalizationStep.h"

#include <functional>
#include <optional>
#include <utility>

#include "core/NumberText.h"

namespace korvane {

NormalizationStep::NormalizationStep(const MolBlockNormalizer& normalizer, std::string sdfPath,
                                     std::string levelCaption)
    : normalizer_(normalizer), sdfPath_(std::move(sdfPath)), levelCaption_(std::move(levelCaption)) {}

namespace {

// Memory for the readings of repeated structures; a set of distinct
// structures meets none twice and keeps nothing but their hashes.
constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxMetOnce = std::size_t{4} << 20;

}  // namespace

std::string NormalizationStep::CopyKey(std::span<const std::string> molLines) {
  if (molLines.size() < 4 || molLines[3].find("V3000") != std::string::npos)
    return {};
  // aaabbblllfffcccsssxxxrrrpppiiimmmvvvvvv
  const std::optional<std::int32_t> atoms = TryStrToInt(std::string_view(molLines[3]).substr(0, 3));
  if (!atoms || *atoms < 0 || molLines.size() < 4 + static_cast<std::size_t>(*atoms))
    return {};
  std::string key = molLines[3];
  for (std::size_t i = 4; i < molLines.size(); ++i) {
    key += '\n';
    // xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
    const std::string& line = molLines[i];
    if (i < 4 + static_cast<std::size_t>(*atoms))
      key.append(line.size() > 30 ? std::string_view(line).substr(30) : std::string_view());
    else
      key += line;
  }
  return key;
}

const NormalizationStep::Reading* NormalizationStep::Known(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = readings_.find(key);
  return it == readings_.end() ? nullptr : &it->second;
}

void NormalizationStep::Remember(const std::string& key, const std::vector<std::string>* lines,
                                 const std::string& problem) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (keptBytes_ >= kMaxKeptBytes || readings_.count(key) != 0)
    return;
  const std::size_t hash = std::hash<std::string>{}(key);
  if (metOnce_.size() < kMaxMetOnce && metOnce_.insert(hash).second)
    return;  // first met: not worth a copy yet
  Reading reading;
  reading.normalized = lines != nullptr;
  if (lines)
    reading.lines = *lines;
  reading.problem = problem;
  keptBytes_ += key.size();
  for (const std::string& line : reading.lines)
    keptBytes_ += line.size() + sizeof(std::string);
  readings_.emplace(key, std::move(reading));
}

std::span<const std::string> NormalizationStep::Apply(std::span<const std::string> molLines,
                                                      std::int64_t record,
                                                      std::vector<std::string>& buffer,
                                                      MessageSink& messages) {
  const std::string key = CopyKey(molLines);
  std::string problem;
  // A reading kept never changes once made, so it is read outside the lock.
  if (const Reading* known = key.empty() ? nullptr : Known(key)) {
    if (known->normalized) {
      buffer = known->lines;
      ++normalized_;
      return buffer;
    }
    problem = known->problem;
  } else if (normalizer_.Normalize(molLines, buffer, problem)) {
    if (!key.empty())
      Remember(key, &buffer, problem);
    ++normalized_;
    return buffer;
  } else if (!key.empty()) {
    Remember(key, nullptr, problem);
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
