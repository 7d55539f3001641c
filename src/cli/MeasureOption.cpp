/*
 * Reads the similarity limit, words the chosen measure for display and builds the function that
 * scores two compounds. The scores come from SMF rows when the analysis or the request has them,
 * and from the descriptor table otherwise.
 */
#include "cli/MeasureOption.h"

#include <algorithm>
#include <cmath>

#include "core/EConvertError.h"
#include "core/NumberText.h"
#include "descriptors/CountSimilarity.h"

namespace korvane::cli {

std::optional<double> ParseSimilarity(const CliArgs& a) {
  const std::optional<std::string> text = a.Value("--similarity");
  if (!text)
    return std::nullopt;
  double s = 0.0;
  try {
    s = StrToFloat(*text);
  } catch (const EConvertError& e) {
    throw CliUsageError(std::string("--similarity: ") + e.what());
  }
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(s > 0.0 && s <= 1.0))
    throw CliUsageError("--similarity: '" + *text + "' is not a similarity above 0 and at most 1");
  return s;
}

std::string MeasureText(const std::optional<double>& threshold,
                        const std::optional<double>& similarity) {
  // Similarity wins when both are set.
  if (similarity)
    return "similarity >= " + FloatToStr(*similarity);
  if (threshold)
    return "distance <= " + FloatToStr(*threshold);
  return {};
}

std::string WithMeasure(const std::optional<double>& threshold,
                        const std::optional<double>& similarity, const std::string& then) {
  const std::string measure = MeasureText(threshold, similarity);
  return measure.empty() ? then : measure + ", " + then;
}

std::function<double(std::int32_t, std::int32_t)> PairSimilarity(const AnalysisRequest& request,
                                                                 const AnalysisResult& analysis) {
  // The analysis's own SMF goes before the request's. Both lambdas keep bare pointers, so the SMF
  // or table behind them must outlive the returned function.
  if (const TSMFv2_object* smf = analysis.smf ? analysis.smf.get() : request.smf.get()) {
    return [smf](std::int32_t a, std::int32_t b) {
      return CountSimilarity(smf->RowCells(a), smf->RowCells(b));
    };
  }
  const DescriptorTable* table = request.table.get();
  const std::int32_t d = request.descriptors;
  // Whole counts below 2^31, so the sums are exact in doubles.
  return [table, d](std::int32_t a, std::int32_t b) {
    // Sum of the minima over sum of the maxima: counts (2, 0, 1) and (1, 1, 1) give 2 / 4 = 0.5.
    double shared = 0.0, either = 0.0;
    for (std::int32_t k = 1; k <= d; ++k) {
      shared += std::min(table->At(a, k), table->At(b, k));
      either += std::max(table->At(a, k), table->At(b, k));
    }
    // Two rows without any counts would divide 0 by 0; they score 0 instead.
    return either > 0.0 ? shared / either : 0.0;
  };
}

}  // namespace korvane::cli
