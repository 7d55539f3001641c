#pragma once

namespace korvane {

// Who counts as a duplicate: exact mode takes distance 0.0 only (-0.0 too);
// threshold mode takes every distance up to and including the threshold.
struct DuplicateRule {
  bool thresholdMode = false;
  double threshold = 0.0;

  bool Matches(double distance) const {
    return thresholdMode ? distance <= threshold : distance == 0.0;
  }
};

}  // namespace korvane
