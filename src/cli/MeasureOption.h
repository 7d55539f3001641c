#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "analysis/AnalysisRun.h"
#include "cli/CliArgs.h"

namespace korvane::cli {

// --similarity s: a count similarity above 0 and at most 1 (CliUsageError
// otherwise); nothing when not given.
std::optional<double> ParseSimilarity(const CliArgs& a);

// Which measure decides the pairs, as the summary and the page say it:
// "similarity >= 0.8", "distance <= 3", or "" for exact duplicates.
std::string MeasureText(const std::optional<double>& threshold,
                        const std::optional<double>& similarity);
// "<measure>, <then>", or `then` alone for exact duplicates.
std::string WithMeasure(const std::optional<double>& threshold,
                        const std::optional<double>& similarity, const std::string& then);

// The count similarity of two compounds of the analysis: over the SMF
// counts, or over a table's values (whole counts, as the store checked).
std::function<double(std::int32_t, std::int32_t)> PairSimilarity(const AnalysisRequest& request,
                                                                 const AnalysisResult& analysis);

}  // namespace korvane::cli
