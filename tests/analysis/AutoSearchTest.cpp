/*
 * Runs a pair search over small made-up stores and compares the exact "CPD=a  PROP=x  CPD=b
 * PROP=y" lines it gives. The pairs come from a store fixed in each test, while the values come
 * either from an SDF file or from the two box texts in AutoSearchState, which a run both reads and
 * changes. For this reason runs that are to be compared each start from their own state. In the
 * larger tests a run with a step callback is the reference, and the plain, text and streamed forms
 * must give the same lines and leave the same state.
 */
#include "analysis/AutoSearch.h"

#include <gtest/gtest.h>

#include <map>

#include "analysis/PairList.h"
#include "sdf/SdfFile.h"
#include "support/CancelAfter.h"
#include "support/FixedPairs.h"

namespace korvane {
namespace {

// Kept as a string because the expected message about an absent data item quotes this same path.
const std::string kPairFixture = std::string(KORVANE_TEST_DATA) + "/find_pair_3_8.sdf";


// Keeps the texts in the order they were shown, so a test can tell "said once" from "said for each
// compound" and can demand complete silence. The kind and the other string are dropped, so no test
// here notices a change in them.
class RecordingMessages : public MessageSink {
 public:
  void Show(Kind, const std::string&, const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// Three pairs make six lines, one from each side. The pairs are given out of order on purpose: 1-9
// comes before 1-4, yet compound 1 must list 4 first, and compound 3 must come after both lines of
// compound 1.
TEST(AutoSearch, ListsEveryPairFromBothSidesInAscendingOrder) {
  FixedPairs store(10, {{3, 8}, {1, 9}, {1, 4}});
  NullMessageSink messages;
  AutoSearch search(store, nullptr, "", messages);
  AutoSearchState state;
  NullProgress progress;
  EXPECT_EQ(search.Run(state, progress),
            (std::vector<std::string>{"CPD=1  PROP=  CPD=4  PROP=", "CPD=1  PROP=  CPD=9  PROP=",
                                      "CPD=3  PROP=  CPD=8  PROP=", "CPD=4  PROP=  CPD=1  PROP=",
                                      "CPD=8  PROP=  CPD=3  PROP=", "CPD=9  PROP=  CPD=1  PROP="}));
}

TEST(AutoSearch, WithoutPropertyTheBoxesKeepTheirTextUntilACompoundHasNoDuplicate) {
  // Compound 1 has a duplicate, compound 2 has none (which empties the
  // duplicate's box), compound 3 has one again.
  FixedPairs store(4, {{1, 3}});
  // With no file to read from, the state supplies the values: 7.5 belongs to the compound's side
  // and 9 to the duplicate's side of the line. Only the duplicate's box is cleared at compound 2,
  // so compound 3 still shows 7.5 on its own side.
  NullMessageSink messages;
  AutoSearch search(store, nullptr, "", messages);
  AutoSearchState state{"7.5", "9"};
  NullProgress progress;
  EXPECT_EQ(search.Run(state, progress),
            (std::vector<std::string>{"CPD=1  PROP=7.5  CPD=3  PROP=9",
                                      "CPD=3  PROP=7.5  CPD=1  PROP="}));
  EXPECT_EQ(state.duplicateProperty, "");
}

// Values that read as numbers are shown as numbers, so differently written texts for the same
// number look alike on both sides of a line. A decimal comma in the file is accepted here.
TEST(AutoSearch, PropertyValuesAreReadAndShownInTheGeneralFormat) {
  SdfFile sdf(kPairFixture);
  // 3: "  60.050 " -> 60.05; 8: "60,05" -> 60.05; 5: "-" -> missing value;
  // 6 has no MW: missing too, not record 7's 58.08.
  FixedPairs store(10, {{3, 8}, {5, 6}});
  RecordingMessages messages;
  AutoSearch search(store, &sdf, "MW", messages);
  AutoSearchState state;
  NullProgress progress;
  EXPECT_EQ(
      search.Run(state, progress),
      (std::vector<std::string>{
          "CPD=3  PROP=60.05  CPD=8  PROP=60.05", "CPD=5  PROP=199999999  CPD=6  PROP=199999999",
          "CPD=6  PROP=199999999  CPD=5  PROP=199999999", "CPD=8  PROP=60.05  CPD=3  PROP=60.05"}));
  // Single missing values stay silent: the item exists in other records, so the property itself is
  // not mistaken.
  EXPECT_TRUE(messages.texts.empty());
  // The last value read was compound 10's own.
  EXPECT_EQ(state.compoundProperty, "79.1");
}

TEST(AutoSearch, TextValuesAreShownAsTheirTextWithoutAMessage) {
  SdfFile sdf(kPairFixture);
  // NAME values are words, some with a blank ("acetic acid" for 3 and 8).
  FixedPairs store(10, {{1, 2}, {3, 8}});
  // The recording sink matters here, because a value that is no number must not bring up a message
  // for each word read.
  RecordingMessages messages;
  AutoSearch search(store, &sdf, "NAME", messages);
  // The 2.5 must not appear in any line: with a property to read, the text already in the box is
  // replaced by the record's own value.
  AutoSearchState state{"2.5", ""};
  NullProgress progress;
  const std::vector<std::string> lines = search.Run(state, progress);
  EXPECT_EQ(lines, (std::vector<std::string>{"CPD=1  PROP=ethanol  CPD=2  PROP=propane",
                                             "CPD=2  PROP=propane  CPD=1  PROP=ethanol",
                                             "CPD=3  PROP=acetic acid  CPD=8  PROP=acetic acid",
                                             "CPD=8  PROP=acetic acid  CPD=3  PROP=acetic acid"}));
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(state.compoundProperty, "pyridine");
  // "CLEAN LIST" still finds both compounds of each line.
  EXPECT_EQ(CleanPairLines(lines), (std::vector<std::string>{lines[0], lines[2]}));
}

// The search visits ten compounds and writes two lines, but the message must come once for the
// whole run. The lines are written all the same, with the missing value on both sides, so an
// unknown item does not end the search.
TEST(AutoSearch, AnItemThatNoRecordHasIsSaidOnceAndReadsMissing) {
  SdfFile sdf(kPairFixture);
  FixedPairs store(10, {{3, 8}});
  RecordingMessages messages;
  AutoSearch search(store, &sdf, "NO SUCH ITEM", messages);
  AutoSearchState state;
  NullProgress progress;
  EXPECT_EQ(search.Run(state, progress),
            (std::vector<std::string>{"CPD=3  PROP=199999999  CPD=8  PROP=199999999",
                                      "CPD=8  PROP=199999999  CPD=3  PROP=199999999"}));
  EXPECT_EQ(messages.texts,
            std::vector<std::string>{"No record of " + kPairFixture +
                                     " has the data item <NO SUCH ITEM>: its values show as "
                                     "199999999."});
  // An item some records lack is no mistake: nothing is said.
  RecordingMessages quiet;
  // Compounds 5 and 6 both lack a usable MW, so this run too shows nothing but missing values.
  // What keeps it quiet is that other records do have the item; the message depends on the whole
  // file, not on the compounds listed.
  FixedPairs withSix(10, {{5, 6}});
  AutoSearch six(withSix, &sdf, "MW", quiet);
  six.Run(state, progress);
  EXPECT_TRUE(quiet.texts.empty());
}

// A compound without duplicates still reports one step, with duplicate 0, position 0/0 and no
// line, so a watcher sees each compound go by. Where there are duplicates, the index counts from
// 1.
TEST(AutoSearch, ReportsEachStepToTheFrontEnd) {
  FixedPairs store(3, {{1, 2}});
  NullMessageSink messages;
  AutoSearch search(store, nullptr, "", messages);
  AutoSearchState state;
  NullProgress progress;
  std::vector<std::string> seen;
  search.Run(state, progress, [&](const AutoSearchStep& step) {
    seen.push_back(std::to_string(step.compound) + ":" + std::to_string(step.duplicate) + " " +
                   std::to_string(step.duplicateIndex) + "/" + std::to_string(step.duplicateCount) +
                   (step.line ? " " + *step.line : ""));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1:2 1/1 CPD=1  PROP=  CPD=2  PROP=",
                                            "2:1 1/1 CPD=2  PROP=  CPD=1  PROP=", "3:0 0/0"}));
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Pairs among 25000 compounds: runs of three alike, many without any.
FixedPairs ManyPairs() {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  // Each run is followed by four compounds without duplicates: 1, 2, 3 are alike, 4 to 7 are
  // alone, and 8 starts the next run. The last start is 24998, whose run ends exactly at 25000,
  // which gives 3572 runs.
  for (std::int32_t n = 1; n + 2 <= 25000; n += 7) {
    pairs.push_back({n, n + 1});
    pairs.push_back({n, n + 2});
    pairs.push_back({n + 1, n + 2});
  }
  // Ties the first run to the last, so that a search that splits up the compounds must still list
  // a duplicate from the far end of the range, in its ascending place.
  pairs.push_back({2, 24999});
  return FixedPairs(25000, pairs);
}

TEST(AutoSearch, LargeSearchesGiveTheLinesOfTheStepByStepSearch) {
  const FixedPairs store = ManyPairs();
  NullMessageSink messages;
  NullProgress progress;
  // The text 3.5 may show only in the seven lines of compounds 1, 2 and 3 (two, three and two
  // lines), because compound 4 has no duplicate and empties the box. Work that begins further on
  // must therefore start with the emptied box, not with the text the caller passed in.
  for (const std::string& duplicateBox : {std::string(), std::string("3.5")}) {
    AutoSearch search(store, nullptr, "", messages);
    // A watcher makes the search go compound by compound.
    AutoSearchState stepState{"12", duplicateBox};
    const std::vector<std::string> expected =
        search.Run(stepState, progress, [](const AutoSearchStep&) {});
    // Three pairs in each of 3572 runs, seen from both sides, plus two lines for the pair 2-24999:
    // 21434 lines.
    ASSERT_EQ(expected.size(), 3u * 2 * 3572 + 2);

    AutoSearchState state{"12", duplicateBox};
    EXPECT_EQ(search.Run(state, progress), expected) << duplicateBox;
    EXPECT_EQ(state.compoundProperty, stepState.compoundProperty);
    EXPECT_EQ(state.duplicateProperty, stepState.duplicateProperty);

    // A new state is needed, since the run before has already changed its own; reusing it would
    // start this run with an emptied box.
    AutoSearchState textState{"12", duplicateBox};
    std::string joined;
    for (const std::string& line : expected)
      joined += line + "\n";
    std::string text;
    for (const std::string& block : search.RunAsText(textState, progress))
      text += block;
    EXPECT_EQ(text, joined) << duplicateBox;
  }
}

// Groups of twenty alike among 25000 compounds: some 475,000 lines, so a
// streamed search hands on many blocks.
FixedPairs LargeGroups() {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  // Gives 1250 groups of 190 pairs. Each compound has 19 duplicates, so unlike in ManyPairs no
  // compound empties the duplicate's box on the way.
  for (std::int32_t first = 1; first + 19 <= 25000; first += 20) {
    for (std::int32_t a = first; a < first + 20; ++a) {
      for (std::int32_t b = a + 1; b < first + 20; ++b)
        pairs.push_back({a, b});
    }
  }
  return FixedPairs(25000, pairs);
}

// Puts the ending after the last line too, so joined texts can be compared directly with streamed
// blocks strung together. An empty list gives an empty text.
std::string Joined(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines)
    text += line + end;
  return text;
}

// Every block ends with a whole line.
bool WholeLines(const std::string& block) {
  return !block.empty() && block.back() == '\n';
}

TEST(AutoSearch, StreamedLinesAreTheSearchLinesInOrderWithTheirLists) {
  const FixedPairs small(6, {{1, 2}, {1, 3}, {2, 3}, {4, 6}});
  const FixedPairs many = ManyPairs();
  const FixedPairs large = LargeGroups();
  SdfFile sdf(kPairFixture);
  const FixedPairs pair38(10, {{3, 8}, {5, 6}});
  // Holds plain pointers to the stores and the file above, which must outlive the cases. The
  // address also serves as identity: it picks out the large store for the check on the number of
  // blocks.
  struct Case {
    const char* name;
    const PairStore* store;
    SdfFile* sdf;
    std::string property;
    AutoSearchState state;
  };
  const Case cases[] = {
      {"small, one by one", &small, nullptr, "", {}},
      {"boxes kept", &small, nullptr, "", {"7.5", "9"}},
      {"property", &pair38, &sdf, "MW", {}},
      {"in parts", &many, nullptr, "", {"12", ""}},
      {"in parts, duplicate box", &many, nullptr, "", {"12", "3.5"}},
      {"in parts, large groups", &large, nullptr, "", {}},
  };
  for (const Case& c : cases) {
    NullMessageSink messages;
    NullProgress progress;
    AutoSearch reference(*c.store, c.sdf, c.property, messages);
    // Both searches work on copies of the case's state, so the reference cannot change what the
    // streamed search starts from.
    AutoSearchState referenceState = c.state;
    const std::vector<std::string> expected =
        reference.Run(referenceState, progress, [](const AutoSearchStep&) {});
    ASSERT_FALSE(expected.empty()) << c.name;

    AutoSearch search(*c.store, c.sdf, c.property, messages);
    AutoSearchState state = c.state;
    PairLineTexts::Wanted all{true, true, true};
    PairLineTexts whole;
    int blocks = 0;
    // The blocks are added up in the order they arrive, with no sorting afterwards, so a block
    // handed on too early or twice shows up as a difference in the texts or the counts.
    search.Stream(state, progress, all, [&](const PairLineTexts& block) {
      ++blocks;
      EXPECT_TRUE(WholeLines(block.lines) && WholeLines(block.linesCrLf)) << c.name;
      whole.lines += block.lines;
      whole.linesCrLf += block.linesCrLf;
      whole.firstSides += block.firstSides;
      whole.lineCount += block.lineCount;
      whole.firstSideCount += block.firstSideCount;
    });
    // The list of first sides must equal cleaning the finished lines. For the small store, four
    // pairs give eight lines, of which four are kept.
    const std::vector<std::string> kept = CleanPairLines(expected);
    EXPECT_EQ(whole.lines, Joined(expected, "\n")) << c.name;
    EXPECT_EQ(whole.linesCrLf, Joined(expected, "\r\n")) << c.name;
    EXPECT_EQ(whole.firstSides, Joined(kept, "\r\n")) << c.name;
    EXPECT_EQ(whole.lineCount, static_cast<std::int64_t>(expected.size())) << c.name;
    EXPECT_EQ(whole.firstSideCount, static_cast<std::int64_t>(kept.size())) << c.name;
    EXPECT_EQ(state.compoundProperty, referenceState.compoundProperty) << c.name;
    EXPECT_EQ(state.duplicateProperty, referenceState.duplicateProperty) << c.name;
    if (c.store == &large)
      EXPECT_GT(blocks, 4) << "the lines are handed on as they are made";
  }
}

TEST(AutoSearch, StreamedTextsAreOnlyTheOnesAsked) {
  const FixedPairs many = ManyPairs();
  NullMessageSink messages;
  NullProgress progress;
  AutoSearch search(many, nullptr, "", messages);
  AutoSearchState state;
  std::string cleaned;
  search.Stream(state, progress, PairLineTexts::Wanted{false, false, true},
                [&](const PairLineTexts& block) {
                  // Texts that were not asked for must stay empty in each block, not just in the
                  // sum.
                  EXPECT_TRUE(block.lines.empty() && block.linesCrLf.empty());
                  cleaned += block.firstSides;
                });
  AutoSearchState referenceState;
  EXPECT_EQ(cleaned, Joined(CleanPairLines(search.Run(referenceState, progress)), "\r\n"));
}

using testing::CancelAfter;

TEST(AutoSearch, AStoppedStreamLeavesTheLinesWrittenSoFarInOrder) {
  const FixedPairs large = LargeGroups();
  NullMessageSink messages;
  NullProgress quiet;
  AutoSearch search(large, nullptr, "", messages);
  AutoSearchState referenceState;
  const std::string expected = Joined(search.Run(referenceState, quiet), "\n");
  // The stream is ended in two ways, by the progress sink and by the writer itself. In both, the
  // error must reach the caller and the text written so far must be an exact beginning of the full
  // result. The large store makes sure there is plenty left to write when the stop comes.
  for (const bool byWriter : {false, true}) {
    CancelAfter cancel(3);
    std::string written;
    int blocks = 0;
    auto write = [&](const PairLineTexts& block) {
      // Throws before the block is added, so exactly the first two blocks count as written.
      if (byWriter && ++blocks == 3)
        throw std::runtime_error("disk full");
      written += block.lines;
    };
    AutoSearchState state;
    if (byWriter) {
      EXPECT_THROW(search.Stream(state, quiet, PairLineTexts::Wanted{}, write), std::runtime_error);
    } else {
      EXPECT_THROW(search.Stream(state, cancel, PairLineTexts::Wanted{}, write), ECancelled);
    }
    ASSERT_FALSE(written.empty()) << byWriter;
    EXPECT_LT(written.size(), expected.size()) << byWriter;
    EXPECT_EQ(expected.compare(0, written.size(), written), 0) << byWriter;
    EXPECT_TRUE(WholeLines(written)) << byWriter;
  }
}

// A store that cannot answer for one compound.
class FailingPairs : public PairStore {
 public:
  std::int32_t CompoundCount() const override { return 30000; }
  void SetRule(const DuplicateRule& rule, ProgressSink&) override { rule_ = rule; }
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override {
    if (n == 21000)
      throw std::runtime_error("unreadable row");
    return {n % 2 == 1 ? n + 1 : n - 1};
  }
};

TEST(AutoSearch, AFailureInAPartOfTheStreamIsPassedOn) {
  const FailingPairs store;
  NullMessageSink messages;
  NullProgress progress;
  AutoSearch search(store, nullptr, "", messages);
  AutoSearchState state;
  std::string written;
  EXPECT_THROW(search.Stream(state, progress, PairLineTexts::Wanted{},
                             [&](const PairLineTexts& block) { written += block.lines; }),
               std::runtime_error);
  // Compound 20999 answers normally and names 21000 as its duplicate, so its line would contain
  // this text as well. The check thus also demands that the line just before the failure is not
  // handed on.
  EXPECT_EQ(written.find("CPD=21000  "), std::string::npos);
}

}  // namespace
}  // namespace korvane
