// The browsing rules: how each button moves through the compounds and their
// duplicates, and how compounds are marked deleted.

#include "analysis/BrowsingState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/EConvertError.h"
#include "support/CancelAfter.h"
#include "support/FixedPairs.h"

namespace korvane {
namespace {


// Sets the compound without a count, so a test can start beyond the count it passes later, as
// happens when a smaller file is opened.
BrowsingState At(std::int32_t compound) {
  BrowsingState state;
  state.SetCompound(compound);
  return state;
}

TEST(BrowsingState, StartsOnTheFirstCompoundWithNothingListedAndExactDuplicates) {
  const BrowsingState state;
  EXPECT_EQ(state.Compound(), 1);
  EXPECT_EQ(state.Position(), 0);
  EXPECT_TRUE(state.Duplicates().empty());
  EXPECT_FALSE(state.ShownDuplicate());
  EXPECT_FALSE(state.ThresholdMode());
  EXPECT_EQ(state.Threshold(), 0.0);
  EXPECT_TRUE(state.IsPresent(1));
}

// The state holds no count of its own; the caller passes the current one to the buttons that move
// forward. That is why a compound can lie beyond the count, and why "Previous" from 7 of 3 gives 6
// and does not jump back to 3.
TEST(BrowsingState, CompoundButtonsStayWithinTheCount) {
  enum class Button { First, Previous, Next, Last };
  const struct {
    Button button;
    std::int32_t from, count, to;
  } cases[] = {
      {Button::First, 5, 8, 1},
      {Button::Previous, 5, 8, 4},
      {Button::Previous, 1, 8, 1},
      {Button::Next, 3, 8, 4},
      {Button::Next, 8, 8, 8},
      {Button::Last, 2, 8, 8},
      // The count has shrunk since (another file opened): "Next" does not
      // move on, "Previous" still steps back.
      {Button::Next, 7, 3, 7},
      {Button::Previous, 7, 3, 6},
  };
  for (const auto& c : cases) {
    BrowsingState state = At(c.from);
    switch (c.button) {
      case Button::First:
        state.First();
        break;
      case Button::Previous:
        state.Previous();
        break;
      case Button::Next:
        state.Next(c.count);
        break;
      case Button::Last:
        state.Last(c.count);
        break;
    }
    EXPECT_EQ(state.Compound(), c.to) << static_cast<int>(c.button) << " from " << c.from;
  }
}

// Three kinds of bad input are kept apart: an empty text and a number outside 1 to the count are
// reported as outcomes, while a text that is no number raises an error. In none of them may the
// compound change.
TEST(BrowsingState, GoToMovesOnlyToANumberWithinTheCount) {
  using Outcome = BrowsingState::GoToOutcome;
  const struct {
    const char* text;
    Outcome outcome;
    std::int32_t compound;
  } cases[] = {
      {"8", Outcome::Moved, 8},   {"1", Outcome::Moved, 1},   {"", Outcome::EmptyText, 5},
      {"0", Outcome::Outside, 5}, {"9", Outcome::Outside, 5}, {"-3", Outcome::Outside, 5},
  };
  for (const auto& c : cases) {
    BrowsingState state = At(5);
    EXPECT_EQ(state.GoTo(c.text, 8), c.outcome) << '"' << c.text << '"';
    EXPECT_EQ(state.Compound(), c.compound) << '"' << c.text << '"';
  }
  BrowsingState state = At(5);
  // Caught by hand because the wording of the error matters too, which EXPECT_THROW alone would
  // not compare.
  try {
    state.GoTo("abc", 8);
    ADD_FAILURE() << "no error for a text that is no number";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
  }
  EXPECT_EQ(state.Compound(), 5);
}

// The search begins with the neighbour, not with the current compound: from 8, which has a
// duplicate itself, a step back gives 3. A result at either end may thus mean a find or merely the
// end of the run, as with 3 going back to 1.
TEST(BrowsingState, ChevronsStopAtTheNextCompoundWithDuplicatesOrRunToTheEnd) {
  // Of eight compounds, 3 and 8 are a pair.
  const FixedPairs store(8, {{3, 8}});
  const struct {
    std::int32_t from;
    int step;
    std::int32_t count;
    std::optional<std::int32_t> to;
    const PairStore* store;
  } cases[] = {
      {1, +1, 8, 3, &store},
      {3, +1, 8, 8, &store},
      {4, +1, 8, 8, &store},
      {8, +1, 8, std::nullopt, &store},  // already at the end: nowhere to go
      {8, -1, 8, 3, &store},
      {3, -1, 8, 1, &store},  // nothing before 3 has duplicates: runs to 1
      {1, -1, 8, std::nullopt, &store},
      {2, +1, 8, 8, nullptr},  // no analysis yet: runs to the end
      // A count that shrank below 8: 3's duplicate is no longer listed.
      {1, +1, 5, 5, &store},
      {7, -1, 5, 1, &store},
  };
  for (const auto& c : cases) {
    const BrowsingState state = At(c.from);
    NullProgress progress;
    // AtEnd and an empty search result must agree, so a caller can ask beforehand whether there is
    // anywhere to go.
    EXPECT_EQ(state.AtEnd(c.step, c.count), !c.to.has_value()) << c.from << " " << c.step;
    EXPECT_EQ(state.FindWithDuplicates(c.store, c.step, c.count, progress), c.to)
        << c.from << " " << c.step << " of " << c.count;
    // The search only returns a number; moving there is left to the caller, so a search that is
    // stopped or finds nothing has no move to undo.
    EXPECT_EQ(state.Compound(), c.from);
  }
}

TEST(BrowsingState, ChevronSearchCanBeStopped) {
  // The only partner of 1 is 100, so the search has to pass the 98 compounds between them, which
  // leaves it time to be stopped before it finds anything.
  const FixedPairs store(100, {{1, 100}});
  const BrowsingState state = At(1);
  testing::CancelAfter cancel(3);
  EXPECT_THROW(state.FindWithDuplicates(&store, +1, 100, cancel), ECancelled);
}

// The duplicates are those of the compound passed in, whatever compound the state is on: here the
// state still stands on 1. In the text a blank follows each number, the last one included.
TEST(BrowsingState, DuplicatesAreListedInOrderWithinTheCount) {
  // Compound 2 duplicates 4 and 17.
  const FixedPairs store(20, {{2, 17}, {2, 4}});
  const struct {
    std::int32_t compound, count;
    std::vector<std::int32_t> listed;
    const char* text;
  } cases[] = {
      {2, 20, {4, 17}, "4 17 "},
      {2, 10, {4}, "4 "},  // 17 lies beyond a count that shrank
      {17, 20, {2}, "2 "},
      {3, 20, {}, ""},
  };
  for (const auto& c : cases) {
    BrowsingState state;
    state.ListDuplicates(&store, c.compound, c.count);
    EXPECT_EQ(state.Duplicates(), c.listed) << c.compound;
    EXPECT_EQ(state.DuplicateText(), c.text) << c.compound;
    EXPECT_EQ(state.StartDuplicates(), !c.listed.empty()) << c.compound;
    EXPECT_EQ(state.DuplicatesFound(), !c.listed.empty()) << c.compound;
  }
  // Without a store, as before the first analysis, the list is simply empty.
  BrowsingState none;
  none.ListDuplicates(nullptr, 2, 20);
  EXPECT_TRUE(none.Duplicates().empty());
}

// A list has to be made and then started before a duplicate is shown. The result of a step tells
// whether there is a list to step in, not whether the position moved: it is true at both ends,
// where the shown duplicate stays, and false for an empty list.
TEST(BrowsingState, DuplicateButtonsStepWithinTheListAndStayAtItsEnds) {
  const FixedPairs store(20, {{2, 4}, {2, 9}, {2, 17}});
  BrowsingState state = At(2);
  state.ListDuplicates(&store, 2, 20);
  ASSERT_TRUE(state.StartDuplicates());
  EXPECT_EQ(state.ShownDuplicate(), 4);
  EXPECT_EQ(state.PositionText(), "1 / 3");
  const struct {
    int step;
    std::int32_t shown;
    const char* position;
  } steps[] = {
      {+1, 9, "2 / 3"}, {+1, 17, "3 / 3"}, {+1, 17, "3 / 3"},  // "Next" on the last
      {-1, 9, "2 / 3"}, {-1, 4, "1 / 3"},  {-1, 4, "1 / 3"},   // "Previous" on the first
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(state.StepDuplicate(s.step));
    EXPECT_EQ(state.ShownDuplicate(), s.shown) << s.position;
    EXPECT_EQ(state.PositionText(), s.position);
  }
  // Walking through the duplicates must leave the browsed compound alone; the two positions are
  // independent.
  EXPECT_EQ(state.Compound(), 2);

  // A compound without duplicates: the buttons do nothing.
  state.ListDuplicates(&store, 3, 20);
  // The earlier list ended with 4 on show. Listing a compound without duplicates must clear that
  // too, or the old duplicate would seem to belong to compound 3.
  EXPECT_FALSE(state.StartDuplicates());
  EXPECT_FALSE(state.StepDuplicate(+1));
  EXPECT_FALSE(state.StepDuplicate(-1));
  EXPECT_FALSE(state.ShownDuplicate());
}

TEST(BrowsingState, DeleteToggleGoesTheWayItsCaptionSays) {
  const struct {
    const char* caption;
    bool presentBefore;
    bool acts;
    bool presentAfter;
    const char* line;
  } cases[] = {
      {"Delete Compound", true, true, false, "Compound 5 has been deleted."},
      {"Restore Compound", false, true, true, "Compound 5 has been restored."},
      // The caption decides, whatever the flag says.
      {"Delete Compound", false, true, false, "Compound 5 has been deleted."},
      {"Restore Compound", true, true, true, "Compound 5 has been restored."},
      {"Something else", true, false, true, ""},
  };
  for (const auto& c : cases) {
    BrowsingState state;
    state.ResetPresence(8);
    // Set apart from the caption, so that the two can disagree. "Delete Compound" on a compound
    // already deleted still acts and logs its line, but leaves the flag as it was.
    state.SetPresent(5, c.presentBefore);
    // A caption that is neither of the two gives no result and leaves the flag untouched.
    const std::optional<BrowsingState::Toggled> toggled = state.Toggle(5, c.caption);
    ASSERT_EQ(toggled.has_value(), c.acts) << c.caption;
    EXPECT_EQ(state.IsPresent(5), c.presentAfter) << c.caption;
    if (toggled) {
      EXPECT_EQ(toggled->present, c.presentAfter);
      EXPECT_EQ(toggled->logLine, c.line);
      // The caption afterwards names the way back.
      EXPECT_STREQ(BrowsingState::ToggleCaption(toggled->present),
                   c.presentAfter ? "Delete Compound" : "Restore Compound");
    }
  }
}

TEST(BrowsingState, PresenceFlagsFollowTheAnalysisAndGrowWithTheCount) {
  BrowsingState state;
  state.ResetPresence(3);
  // The flags are indexed by compound number, from 1, so three compounds need four entries; entry
  // 0 belongs to no compound.
  EXPECT_EQ(state.Present(), std::vector<bool>(4, true));
  // Another file raised the count since the analysis: compound 7 can be
  // deleted all the same, and those beyond the flags count as present.
  EXPECT_TRUE(state.IsPresent(7));
  // Grows the flags from 4 to 8 entries, just enough to hold index 7. The entries 4 to 6 added on
  // the way must be true, or compounds nobody touched would count as deleted.
  state.Toggle(7, "Delete Compound");
  state.Toggle(2, "Delete Compound");
  EXPECT_FALSE(state.IsPresent(7));
  EXPECT_FALSE(state.IsPresent(2));
  EXPECT_TRUE(state.IsPresent(6));
  EXPECT_EQ(state.Present().size(), 8u);

  state.RestoreAll();
  for (std::int32_t n = 1; n <= 7; ++n)
    EXPECT_TRUE(state.IsPresent(n)) << n;

  // A new analysis: all present again, as many as it has compounds.
  state.Toggle(1, "Delete Compound");
  // The reset also shortens the flags, from 8 entries to 3, so no mark from the former analysis
  // stays behind.
  state.ResetPresence(2);
  EXPECT_EQ(state.Present(), std::vector<bool>(3, true));
}

// Reading the box only returns a value. The stored threshold changes through SetRule alone, so a
// text that cannot be read leaves the rule in force as it was. Unlike the values read from an SDF
// file, a decimal comma is refused here.
TEST(BrowsingState, RecalculateTakesTheThresholdFromItsBox) {
  const struct {
    const char* text;
    double threshold;             // before
    std::optional<double> taken;  // nothing: the box holds no number
  } cases[] = {
      {"0.5", 0.0, 0.5},        {"1E-3", 0.0, 0.001},       {"", 0.3, 0.3},  // empty: as it was
      {"x", 0.3, std::nullopt}, {"1,5", 0.3, std::nullopt},
  };
  for (const auto& c : cases) {
    BrowsingState state;
    state.SetRule(true, c.threshold);
    if (c.taken) {
      EXPECT_DOUBLE_EQ(state.ThresholdFrom(c.text), *c.taken) << '"' << c.text << '"';
    } else {
      EXPECT_THROW(state.ThresholdFrom(c.text), EConvertError) << '"' << c.text << '"';
    }
    EXPECT_EQ(state.Threshold(), c.threshold);
  }
  BrowsingState state;
  state.SetRule(true, 0.5);
  EXPECT_TRUE(state.ThresholdMode());
  // Leaving threshold mode keeps the number, so it is still there when the mode is chosen again.
  state.SetRule(false, 0.5);
  EXPECT_FALSE(state.ThresholdMode());
  EXPECT_EQ(state.Threshold(), 0.5);
}

}  // namespace
}  // namespace korvane
