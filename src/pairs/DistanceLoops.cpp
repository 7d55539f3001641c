/*
 * Fills a symmetric matrix with pairwise distances, from SMF descriptors or from table rows. Both
 * loops check the sizes before they touch the matrix, so a refused run leaves its old contents
 * alone. After that each row writes its cells right of the diagonal and then reports, so a cancel
 * between rows leaves the matrix laid out with the later rows unfilled.
 */
#include "pairs/DistanceLoops.h"

#include <stdexcept>

#include "core/Rounding.h"
#include "descriptors/SmfDistanceRow.h"
#include "pairs/TableEuclidean.h"

namespace korvane {

namespace {

void LayOut(TSymMatrix& matrix, std::int32_t compounds) {
  if (matrix.IsAllocated() != 0)
    matrix.Clear();
  matrix.SetSize(compounds);
}

// The last row has no pairs left but is reported too, which brings the percent to 100. With 8
// compounds, row 1 gives 12.5 and reports 12, while row 3 gives 37.5 and reports 38.
void RowDone(std::int32_t i, std::int32_t compounds, ProgressSink& progress) {
  const int percent = ProgressPercent(i, compounds);
  progress.SetStatus(CalculationStatus(percent));
  progress.Step(percent);
}

}  // namespace

std::string CalculationStatus(int percent) {
  return "Calculations in progress ...      " + std::to_string(percent) + " %";
}

void SmfDistanceLoop(const TSMFv2_object& smf, std::int32_t compounds, TSymMatrix& matrix,
                     ProgressSink& progress) {
  if (compounds > smf.CompoundCount()) {
    throw std::invalid_argument("The SMF descriptors describe " +
                                std::to_string(smf.CompoundCount()) + " compounds, not " +
                                std::to_string(compounds) + ". Please load matching descriptors.");
  }
  LayOut(matrix, compounds);
  // Same values as smf.Distance(i, j, 1, 0, 0.05), one dense row per i.
  SmfDistanceRow row(smf);
  for (std::int32_t i = 1; i <= compounds; ++i) {
    // To(j) measures from the row set here, so this has to come before the inner loop.
    row.SetRow(i);
    for (std::int32_t j = i + 1; j <= compounds; ++j)
      matrix.SetValue(i, j, row.To(j));
    RowDone(i, compounds, progress);
  }
}

void TableDistanceLoop(const DescriptorTable& table, std::int32_t compounds,
                       std::int32_t descriptors, TSymMatrix& matrix, ProgressSink& progress) {
  if (compounds > table.Compounds() || descriptors > table.Descriptors() || descriptors < 0) {
    throw std::invalid_argument(
        "The descriptor table holds " + std::to_string(table.Compounds()) + " compounds by " +
        std::to_string(table.Descriptors()) + " descriptors, not " + std::to_string(compounds) +
        " by " + std::to_string(descriptors) + ". Please load matching descriptors.");
  }
  LayOut(matrix, compounds);
  for (std::int32_t i = 1; i <= compounds; ++i) {
    const double* a = table.Row(i);
    for (std::int32_t j = i + 1; j <= compounds; ++j) {
      matrix.SetValue(i, j, TableEuclidean(a, table.Row(j), descriptors));
    }
    RowDone(i, compounds, progress);
  }
}

}  // namespace korvane
