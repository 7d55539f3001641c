/*
 * Chooses and builds the store that answers duplicate queries, for SMF data or for a descriptor
 * table. Both paths decide in the same order: a similarity rule settles it first, whatever store
 * was asked for, then the choice and the compound count pick between a full distance matrix and a
 * pair index. The matrix is filled here before its store exists; the other stores report progress
 * while being built, through an adapter that adds the status text.
 */
#include "pairs/PairStoreFactory.h"

#include "pairs/DistanceLoops.h"
#include "pairs/MatrixPairStore.h"
#include "pairs/PairIndexStore.h"
#include "pairs/SimilarityPairStore.h"
#include "pairs/SmfPairIndexSource.h"
#include "pairs/TablePairIndexSource.h"

namespace korvane {

namespace {

// The pair index reports plain percentages; the window and the terminal show
// them with the status text of the distance loops.
class CalculationProgress : public ProgressSink {
 public:
  // Keeps a reference only, so the sink must outlive the adapter; the functions below create it on
  // the stack for one construction.
  explicit CalculationProgress(ProgressSink& next) : next_(next) {}
  void SetPercent(int percent) override {
    next_.SetStatus(CalculationStatus(percent));
    next_.SetPercent(percent);
  }
  void SetStatus(const std::string& text) override { next_.SetStatus(text); }
  bool CancelRequested() const override { return next_.CancelRequested(); }

 private:
  ProgressSink& next_;
};

// The limit is inclusive: with Automatic, 2000 compounds get the matrix and 2001 the index. Index
// yields false for any count.
bool UseMatrix(PairStoreChoice choice, std::int32_t compounds) {
  return choice == PairStoreChoice::Matrix ||
         (choice == PairStoreChoice::Automatic && compounds <= kMatrixPairStoreLimit);
}

}  // namespace

std::unique_ptr<PairStore> MakeSmfPairStore(std::shared_ptr<const TSMFv2_object> smf,
                                            std::int32_t compounds, const DuplicateRule& rule,
                                            PairStoreChoice choice, ProgressSink& progress) {
  if (rule.similarityMode) {
    CalculationProgress calculation(progress);
    return SimilarityPairStore::FromSmf(std::move(smf), compounds, rule, calculation);
  }
  const bool scaled = smf->ScalingMode >= 2 && smf->ScalingMode <= 5;
  // Scaling outranks the choice: with ScalingMode 3 even PairStoreChoice::Index ends up here.
  if (scaled || UseMatrix(choice, compounds)) {
    auto matrix = std::make_unique<TSymMatrix>();
    SmfDistanceLoop(*smf, compounds, *matrix, progress);
    return std::make_unique<MatrixPairStore>(std::move(matrix), rule);
  }
  auto source = std::make_shared<SmfPairIndexSource>(std::move(smf), compounds);
  CalculationProgress calculation(progress);
  return std::make_unique<PairIndexStore>(std::move(source), rule, calculation);
}

std::unique_ptr<PairStore> MakeTablePairStore(std::shared_ptr<const DescriptorTable> table,
                                              std::int32_t compounds, std::int32_t descriptors,
                                              const DuplicateRule& rule, PairStoreChoice choice,
                                              ProgressSink& progress) {
  if (rule.similarityMode) {
    CalculationProgress calculation(progress);
    // The table goes in by reference because this store copies the counts; the index source below
    // shares ownership instead.
    return SimilarityPairStore::FromTable(*table, compounds, descriptors, rule, calculation);
  }
  if (UseMatrix(choice, compounds)) {
    auto matrix = std::make_unique<TSymMatrix>();
    TableDistanceLoop(*table, compounds, descriptors, *matrix, progress);
    return std::make_unique<MatrixPairStore>(std::move(matrix), rule);
  }
  auto source = std::make_shared<TablePairIndexSource>(std::move(table), compounds, descriptors);
  CalculationProgress calculation(progress);
  return std::make_unique<PairIndexStore>(std::move(source), rule, calculation);
}

}  // namespace korvane
