// The browsing rules of the window, without the window.

#include "analysis/BrowsingState.h"

#include <algorithm>
#include <cstdlib>

#include "core/NumberText.h"
#include "core/Rounding.h"

namespace korvane {

void BrowsingState::Previous() {
  if (compound_ > 1)
    --compound_;
}

void BrowsingState::Next(std::int32_t count) {
  if (compound_ < count)
    ++compound_;
}

BrowsingState::GoToOutcome BrowsingState::GoTo(const std::string& text, std::int32_t count) {
  if (text.empty())
    return GoToOutcome::EmptyText;
  const std::int32_t n = StrToInt(text);
  if (n < 1 || n > count)
    return GoToOutcome::Outside;
  compound_ = n;
  return GoToOutcome::Moved;
}

std::optional<std::int32_t> BrowsingState::FindWithDuplicates(const PairStore* store, int step,
                                                              std::int32_t count,
                                                              ProgressSink& progress) const {
  if (AtEnd(step, count))
    return std::nullopt;
  const std::int32_t last = step > 0 ? count : 1;
  const std::int32_t start = compound_;
  const std::int64_t span = std::abs(static_cast<std::int64_t>(last) - start);
  for (std::int32_t k = start + step;; k += step) {
    if (store) {
      // Compounds above the count (another file opened since the analysis)
      // are not listed, so they do not make k a compound with duplicates.
      for (std::int32_t j : store->DuplicatesOf(k)) {
        if (j <= count)
          return k;
      }
    }
    if (k == last)
      return last;
    progress.Step(ProgressPercent(std::abs(static_cast<std::int64_t>(k) - start), span));
  }
}

void BrowsingState::ListDuplicates(const PairStore* store, std::int32_t n, std::int32_t count) {
  duplicateText_.clear();
  duplicates_.clear();
  if (!store)
    return;
  for (std::int32_t j : store->DuplicatesOf(n)) {
    // The count may have shrunk since the run (another file opened); the
    // store lists in ascending order, so nothing after j is within it.
    if (j > count)
      break;
    duplicateText_ += std::to_string(j) + " ";
    duplicates_.push_back(j);
  }
}

bool BrowsingState::StartDuplicates() {
  found_ = !duplicates_.empty();
  if (found_)
    position_ = 1;
  return found_;
}

std::optional<std::int32_t> BrowsingState::ShownDuplicate() const {
  if (position_ < 1 || static_cast<std::size_t>(position_) > duplicates_.size())
    return std::nullopt;
  return duplicates_[static_cast<std::size_t>(position_) - 1];
}

bool BrowsingState::StepDuplicate(int step) {
  if (duplicates_.empty())
    return false;
  const auto size = static_cast<std::int32_t>(duplicates_.size());
  if (step > 0 && position_ < size)
    ++position_;
  else if (step < 0 && position_ > 1)
    --position_;
  return ShownDuplicate().has_value();
}

std::string BrowsingState::PositionText() const {
  return std::to_string(position_) + " / " + std::to_string(duplicates_.size());
}

void BrowsingState::ResetPresence(std::int32_t count) {
  present_.assign(static_cast<std::size_t>(std::max(count, 0)) + 1, true);
}

bool BrowsingState::IsPresent(std::int32_t n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= present_.size())
    return true;
  return present_[static_cast<std::size_t>(n)];
}

void BrowsingState::SetPresent(std::int32_t n, bool present) {
  if (n < 1)
    return;
  // Another SD or descriptor file may have raised the count since the last
  // analysis; the flags grow with it instead of being written past their end.
  if (static_cast<std::size_t>(n) >= present_.size())
    present_.resize(static_cast<std::size_t>(n) + 1, true);
  present_[static_cast<std::size_t>(n)] = present;
}

void BrowsingState::RestoreAll() {
  std::fill(present_.begin(), present_.end(), true);
}

std::optional<BrowsingState::Toggled> BrowsingState::Toggle(std::int32_t n,
                                                            const std::string& caption) {
  if (caption == kDeleteCaption) {
    SetPresent(n, false);
    return Toggled{false, "Compound " + std::to_string(n) + " has been deleted."};
  }
  if (caption == kRestoreCaption) {
    SetPresent(n, true);
    return Toggled{true, "Compound " + std::to_string(n) + " has been restored."};
  }
  return std::nullopt;
}

void BrowsingState::SetRule(bool thresholdMode, double threshold) {
  thresholdMode_ = thresholdMode;
  threshold_ = threshold;
}

double BrowsingState::ThresholdFrom(const std::string& text) const {
  return text.empty() ? threshold_ : StrToFloat(text);
}

}  // namespace korvane
