#pragma once

namespace korvane {

// Who counts as a duplicate: exact mode takes distance 0.0 only (-0.0 too);
// threshold mode takes every distance up to and including the threshold.
// Similarity mode takes every pair of count rows whose similarity
// (CountSimilarity, 0 to 1) is at least `similarity`; it is decided on the
// counts, not on a distance, so only SimilarityPairStore answers for it.
struct DuplicateRule {
  bool thresholdMode = false;
  double threshold = 0.0;
  bool similarityMode = false;
  double similarity = 1.0;

  bool Matches(double distance) const {
    return thresholdMode ? distance <= threshold : distance == 0.0;
  }
};

}  // namespace korvane
