// The pair distance of a finished analysis run, for tables, pages and
// keep-first.
#include "analysis/AnalysisDistance.h"

#include "pairs/TableEuclidean.h"

namespace korvane {

std::function<double(std::int32_t, std::int32_t)> AnalysisDistance(const AnalysisRequest& request,
                                                                   const AnalysisResult& result) {
  if (const TSMFv2_object* smf = result.smf ? result.smf.get() : request.smf.get()) {
    return [smf](std::int32_t a, std::int32_t b) { return smf->Distance(a, b, 1, 0, 0.05); };
  }
  const DescriptorTable* table = request.table.get();
  const int d = request.descriptors;
  return [table, d](std::int32_t a, std::int32_t b) {
    return TableEuclidean(table->Row(a), table->Row(b), d);
  };
}

}  // namespace korvane
