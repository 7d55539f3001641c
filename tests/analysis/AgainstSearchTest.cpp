// The pairs between new rows and a collection: those of comparing every
// pair, for every rule, with rows made to sit near each other.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/AgainstSearch.h"
#include "core/ProgressSink.h"

namespace korvane {
namespace {

// Rows of a few shared families, each a base row with small changes, plus
// empty rows: many pairs at small distances and similarities, and rows that
// are near one another without a rare column in common.
PackedCellRows FamilyRows(std::mt19937& random, int count, const std::vector<std::vector<SparseCell>>& bases) {
  PackedCellRows rows;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(bases.size()) - 1);
  std::uniform_int_distribution<int> change(0, 3);
  for (int i = 0; i < count; ++i) {
    if (i % 17 == 5) {
      rows.Append({});
      continue;
    }
    std::vector<SparseCell> cells = bases[static_cast<std::size_t>(pick(random))];
    for (int c = change(random); c > 0; --c) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, cells.size() - 1)(random);
      cells[at].Count = std::max(1, cells[at].Count + (random() % 2 == 0 ? 1 : -1));
    }
    if (change(random) == 0)
      cells.push_back({cells.back().Column + 1 + static_cast<std::int32_t>(random() % 40), 1});
    rows.Append(cells);
  }
  return rows;
}

std::vector<std::vector<SparseCell>> Bases(std::mt19937& random) {
  std::vector<std::vector<SparseCell>> bases;
  for (int b = 0; b < 12; ++b) {
    std::vector<SparseCell> cells;
    std::int32_t column = 0;
    // Small rows too, whose near partners may share no column at all.
    const int size = b < 3 ? 1 + b : 5 + static_cast<int>(random() % 30);
    for (int k = 0; k < size; ++k) {
      column += 1 + static_cast<std::int32_t>(random() % 9);
      cells.push_back({column, 1 + static_cast<std::int32_t>(random() % 4)});
    }
    bases.push_back(cells);
  }
  return bases;
}

TEST(AgainstSearch, FindsThePairsOfComparingEveryPairUnderEveryRule) {
  std::mt19937 random(29);
  const std::vector<std::vector<SparseCell>> bases = Bases(random);
  const PackedCellRows fresh = FamilyRows(random, 90, bases);
  const PackedCellRows collection = FamilyRows(random, 400, bases);
  std::vector<bool> freshUsable(90, true), collectionUsable(400, true);
  freshUsable[7] = false;
  collectionUsable[11] = false;
  collectionUsable[399] = false;

  DuplicateRule exact;
  auto threshold = [](double t) { return DuplicateRule{true, t}; };
  auto similarity = [](double s) {
    DuplicateRule rule;
    rule.similarityMode = true;
    rule.similarity = s;
    return rule;
  };
  const DuplicateRule rules[] = {exact,           threshold(0.5),  threshold(1),
                                 threshold(1.5),  threshold(3),    threshold(4.5),
                                 similarity(1),   similarity(0.9), similarity(0.7),
                                 similarity(0.4)};
  for (const DuplicateRule& rule : rules) {
    NullProgress progress;
    const std::vector<AgainstSearch::Match> found = AgainstSearch::Find(
        fresh, freshUsable, collection, collectionUsable, rule, 2, progress);
    const std::vector<AgainstSearch::Match> all =
        AgainstSearch::FindByAllPairs(fresh, freshUsable, collection, collectionUsable, rule);
    const std::string what = rule.similarityMode ? "similarity " + std::to_string(rule.similarity)
                                                 : "distance " + std::to_string(rule.threshold);
    ASSERT_EQ(found.size(), all.size()) << what;
    ASSERT_FALSE(all.empty()) << what;
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(found[i].newRecord, all[i].newRecord) << what;
      EXPECT_EQ(found[i].collectionRecord, all[i].collectionRecord) << what;
      EXPECT_EQ(found[i].distance, all[i].distance) << what;
      EXPECT_EQ(found[i].similarity, all[i].similarity) << what;
      EXPECT_NE(found[i].newRecord, 8) << what;
      EXPECT_NE(found[i].collectionRecord, 12) << what;
    }
  }
}

TEST(AgainstSearch, EmptyRowsAreEqualButSimilarToNothing) {
  PackedCellRows fresh;
  fresh.Append({});
  PackedCellRows collection;
  collection.Append({});
  const std::vector<SparseCell> one{{3, 1}};
  collection.Append(one);
  NullProgress progress;
  const auto exact = AgainstSearch::Find(fresh, {}, collection, {}, DuplicateRule{}, 1, progress);
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0].collectionRecord, 1);
  // A row of one occurrence is at distance 1 from an empty one, sharing nothing.
  EXPECT_EQ(AgainstSearch::Find(fresh, {}, collection, {}, DuplicateRule{true, 1.0}, 1, progress)
                .size(),
            2u);
  DuplicateRule anything;
  anything.similarityMode = true;
  anything.similarity = 1e-9;
  EXPECT_TRUE(AgainstSearch::Find(fresh, {}, collection, {}, anything, 1, progress).empty());
}

}  // namespace
}  // namespace korvane
