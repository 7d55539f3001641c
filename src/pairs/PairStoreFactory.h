#pragma once

#include <cstdint>
#include <memory>

#include "core/ProgressSink.h"
#include "descriptors/DescriptorTable.h"
#include "pairs/PairStore.h"
#include "descriptors/TSMFv2_object.h"

namespace korvane {

enum class PairStoreChoice {
  Automatic,  // the full matrix for small sets, the pair index above
  Matrix,     // always the full matrix (n * n memory)
  Index       // always the pair index
};

// Up to this many compounds the full matrix is the cheaper store: its n * n / 2
// distances take a moment and a few megabytes, and a new rule costs nothing.
// Above it the pair index wins by far, in memory and in time.
constexpr std::int32_t kMatrixPairStoreLimit = 2000;

// The store for compounds 1..compounds of an SMF matrix, compared as the
// analysis does (Distance(i, j, 1, 0, 0.05)). A scaled matrix always gets the
// full matrix. The data is shared with the store, which keeps it for new rules.
// Progress: "Calculations in progress ...      p %" as status and p as
// percent; ECancelled when the sink asks to stop. std::invalid_argument when
// the data has fewer compounds than asked for.
std::unique_ptr<PairStore> MakeSmfPairStore(std::shared_ptr<const TSMFv2_object> smf,
                                            std::int32_t compounds, const DuplicateRule& rule,
                                            PairStoreChoice choice, ProgressSink& progress);

// A similarity rule always gets a SimilarityPairStore, over the counts.
//
// The same for the Euclidean distance over descriptors 1..descriptors of a
// descriptor table.
std::unique_ptr<PairStore> MakeTablePairStore(std::shared_ptr<const DescriptorTable> table,
                                              std::int32_t compounds, std::int32_t descriptors,
                                              const DuplicateRule& rule, PairStoreChoice choice,
                                              ProgressSink& progress);

}  // namespace korvane
