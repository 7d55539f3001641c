#pragma once

#include <cstdint>
#include <functional>

#include "analysis/AnalysisRun.h"

namespace korvane {

// The distance an analysis run compared two compounds by: the SMF distance
// of generated or loaded fragments, or the Euclidean distance of a
// descriptor table. The request and result must outlive the function.
std::function<double(std::int32_t, std::int32_t)> AnalysisDistance(const AnalysisRequest& request,
                                                                   const AnalysisResult& result);

}  // namespace korvane
