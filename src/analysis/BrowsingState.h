#pragma once

// Where the user is while browsing the compounds of an analysis, and the
// rules by which the browsing buttons move, the duplicates are listed and
// compounds are marked deleted. Kept apart from the window so the rules can
// be tested without one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgressSink.h"
#include "pairs/PairStore.h"

namespace korvane {

class BrowsingState {
 public:
  // The caption of a "Delete Compound" toggle that stands for a compound in
  // this state: the action a click performs.
  static constexpr const char* kDeleteCaption = "Delete Compound";
  static constexpr const char* kRestoreCaption = "Restore Compound";
  static const char* ToggleCaption(bool present) {
    return present ? kDeleteCaption : kRestoreCaption;
  }

  // --- The current compound (CpdIndex), from 1. `count` is NbCompounds as
  // it stands: another file opened since the analysis may have changed it.
  std::int32_t Compound() const { return compound_; }
  void SetCompound(std::int32_t n) { compound_ = n; }
  void First() { compound_ = 1; }
  // Stays on the first (last) compound rather than leaving the range.
  void Previous();
  void Next(std::int32_t count);
  void Last(std::int32_t count) { compound_ = count; }

  enum class GoToOutcome {
    EmptyText,  // nothing typed: the user is told, the compound stays
    Moved,
    Outside,  // a number outside 1..count: nothing changes
  };
  // "GO TO" with the text of its box. EConvertError when the text is not an
  // integer; nothing changes then.
  GoToOutcome GoTo(const std::string& text, std::int32_t count);

  // The chevrons: whether the current compound is already at the end a
  // search in direction `step` (+1 or -1) runs to, so the search has nowhere
  // to go.
  bool AtEnd(int step, std::int32_t count) const {
    return step > 0 ? compound_ >= count : compound_ <= 1;
  }
  // The compound where a search from the current one in
  // direction `step` (+1 or -1) stops, the first that has duplicates in
  // `store` or, when none has, the last compound (the first for -1).
  // Nothing when the current compound is already at that end. Steps
  // `progress`, so the search can be stopped; changes nothing itself.
  std::optional<std::int32_t> FindWithDuplicates(const PairStore* store, int step,
                                                 std::int32_t count, ProgressSink& progress) const;

  // --- The current compound's duplicates (DuppStr, DuppList, DuppIndex).
  // DF_Str_Builder: lists the duplicates of compound n under the store's
  // rule, leaving out numbers above `count`. The position is kept.
  void ListDuplicates(const PairStore* store, std::int32_t n, std::int32_t count);
  const std::vector<std::int32_t>& Duplicates() const { return duplicates_; }
  // The list as text: each number followed by one blank.
  const std::string& DuplicateText() const { return duplicateText_; }
  // After a full display: the first duplicate is shown when there is one.
  // Returns (and remembers, as DuppFound) whether there is.
  bool StartDuplicates();
  bool DuplicatesFound() const { return found_; }
  // The position of the shown duplicate in the list, from 1.
  std::int32_t Position() const { return position_; }
  void SetPosition(std::int32_t position) { position_ = position; }
  // The shown duplicate, when the position is inside the list.
  std::optional<std::int32_t> ShownDuplicate() const;
  // The duplicates' "Next" (+1) and "Previous" (-1): stays on the last
  // (first) one. False, and nothing changes, when the list is empty.
  bool StepDuplicate(int step);
  // "2 / 3": the position and the number of duplicates.
  std::string PositionText() const;

  // --- Presence flags (Present): 1-based; compounds beyond the last
  // analysis count as present.
  // Every analysis: compounds 1..count present.
  void ResetPresence(std::int32_t count);
  bool IsPresent(std::int32_t n) const;
  // Grows the flags when `n` lies beyond them (the count may have grown
  // since the analysis); ignores n < 1.
  void SetPresent(std::int32_t n, bool present);
  void RestoreAll();
  const std::vector<bool>& Present() const { return present_; }

  // A click on a "Delete Compound" toggle that stands for compound n and
  // shows `caption`: the toggle's caption decides the way. Nothing when the
  // caption is neither action.
  struct Toggled {
    bool present = true;  // n's state afterwards
    std::string logLine;  // "Compound 12 has been deleted."
  };
  std::optional<Toggled> Toggle(std::int32_t n, const std::string& caption);

  // --- Which distances count: exact (0) or at most the threshold.
  bool ThresholdMode() const { return thresholdMode_; }
  double Threshold() const { return threshold_; }
  void SetRule(bool thresholdMode, double threshold);
  // The threshold "RECALCULATE" takes from the text of its box: the one in
  // force when the box is empty. EConvertError when it is not a number.
  double ThresholdFrom(const std::string& text) const;

 private:
  std::int32_t compound_ = 1;
  std::int32_t position_ = 0;
  std::vector<std::int32_t> duplicates_;
  std::string duplicateText_;
  bool found_ = false;
  std::vector<bool> present_;
  bool thresholdMode_ = false;
  double threshold_ = 0.0;
};

}  // namespace korvane
