#include "fragments/NormalizationStep.h"

#include <utility>

namespace korvane {

NormalizationStep::NormalizationStep(const MolBlockNormalizer& normalizer, MessageSink& messages,
                                     std::string sdfPath)
    : normalizer_(normalizer), messages_(messages), sdfPath_(std::move(sdfPath)) {}

std::span<const std::string> NormalizationStep::Apply(std::span<const std::string> molLines,
                                                      std::int64_t record) {
  std::string problem;
  if (normalizer_.Normalize(molLines, normalizedLines_, problem)) {
    ++normalized_;
    return normalizedLines_;
  }
  ++keptAsWritten_;
  messages_.Show(MessageSink::Kind::Warning, "Order-independent mode",
                 sdfPath_ + ": record " + std::to_string(record) +
                     ": the structure could not be normalized (" +
                     (problem.empty() ? std::string("no reason given") : problem) +
                     "); its fragments follow the atom order as written.");
  return molLines;
}

std::string NormalizationStep::Summary() const {
  auto records = [](std::int64_t n) {
    return std::to_string(n) + (n == 1 ? " record" : " records");
  };
  return "Order-independent mode: " + records(normalized_) + " normalized, " +
         std::to_string(keptAsWritten_) + " kept as written.";
}

}  // namespace korvane
