#include "fragments/NormalizationStep.h"

#include <utility>

namespace korvane {

NormalizationStep::NormalizationStep(const MolBlockNormalizer& normalizer, std::string sdfPath,
                                     std::string levelCaption)
    : normalizer_(normalizer), sdfPath_(std::move(sdfPath)), levelCaption_(std::move(levelCaption)) {}

std::span<const std::string> NormalizationStep::Apply(std::span<const std::string> molLines,
                                                      std::int64_t record,
                                                      std::vector<std::string>& buffer,
                                                      MessageSink& messages) {
  std::string problem;
  if (normalizer_.Normalize(molLines, buffer, problem)) {
    ++normalized_;
    return buffer;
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
