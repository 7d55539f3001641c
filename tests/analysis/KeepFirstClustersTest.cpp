// Keep-first with a threshold: leader clusters that cannot chain, and the
// compound that stands for each removed one.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "analysis/KeepFirst.h"
#include "analysis/KeptGroups.h"
#include "pairs/DuplicateGroups.h"
#include "support/FixedPairs.h"

namespace korvane {
namespace {

struct Point {
  double x, y;
};

// Compounds as points in the plane, 1-based (element 0 unused), and the
// store of their pairs within `t`.
struct Plane {
  std::vector<Point> at;
  double t;

  double Distance(std::int32_t a, std::int32_t b) const {
    return std::hypot(at[a].x - at[b].x, at[a].y - at[b].y);
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(at.size()) - 1; }
  FixedPairs Store() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::int32_t a = 1; a <= Count(); ++a) {
      for (std::int32_t b = a + 1; b <= Count(); ++b) {
        if (Distance(a, b) <= t)
          pairs.emplace_back(a, b);
      }
    }
    return FixedPairs(Count(), pairs);
  }
  KeepFirstResult Cluster(const PairStore& store) const {
    KeepFirstRule rule;
    rule.byDescriptors = true;
    rule.threshold = true;
    return KeepFirst(store, Count(), nullptr, rule,
                     [this](std::int32_t a, std::int32_t b) { return Distance(a, b); });
  }
};

TEST(LeaderClusters, AChainIsCutWhereItLeavesTheLeadersReach) {
  // 0 - 4 - 8 - 12 on a line at threshold 5: one connected group, which
  // "keep the first" would wrongly stand for by compound 1 alone.
  const Plane plane{{{0, 0}, {0, 0}, {4, 0}, {8, 0}, {12, 0}}, 5.0};
  const FixedPairs store = plane.Store();
  const KeepFirstResult r = plane.Cluster(store);
  EXPECT_EQ(r.leader, (std::vector<std::int32_t>{0, 1, 1, 3, 3}));
  EXPECT_DOUBLE_EQ(r.distance[2], 4.0);
  EXPECT_DOUBLE_EQ(r.distance[4], 4.0);
  EXPECT_EQ(r.RemovedCount(), 2);
  // Connected, they are one group; as clusters, two, each within t.
  EXPECT_EQ(DuplicateGroups(store).GroupCount(), 1);
  const KeptGroups groups = KeptGroups::Clusters(r, r);
  ASSERT_EQ(groups.GroupCount(), 2);
  EXPECT_EQ(groups.Groups()[0], (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(groups.Groups()[1], (std::vector<std::int32_t>{3, 4}));
}

TEST(LeaderClusters, NoMemberIsFurtherThanTheThresholdFromItsLeader) {
  // Random clouds at several thresholds: the rule's promises, checked one
  // by one against the distances themselves.
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> coordinate(0.0, 20.0);
  for (double t : {0.5, 2.0, 5.0}) {
    Plane plane{{{0, 0}}, t};
    for (int i = 0; i < 300; ++i)
      plane.at.push_back({coordinate(random), coordinate(random)});
    const FixedPairs store = plane.Store();
    const KeepFirstResult r = plane.Cluster(store);
    for (std::int32_t n = 1; n <= plane.Count(); ++n) {
      const std::int32_t leader = r.leader[n];
      if (leader == n) {
        // Kept: no compound kept before it was within reach.
        for (std::int32_t k = 1; k < n; ++k)
          EXPECT_FALSE(r.leader[k] == k && plane.Distance(n, k) <= t) << n << " near " << k;
        continue;
      }
      EXPECT_LT(leader, n);
      EXPECT_EQ(r.leader[leader], leader) << "a removed compound leads " << n;
      EXPECT_LE(plane.Distance(n, leader), t);
      EXPECT_DOUBLE_EQ(r.distance[n], plane.Distance(n, leader));
      // The nearest kept compound was chosen.
      for (std::int32_t k = 1; k < n; ++k) {
        if (r.leader[k] == k)
          EXPECT_GE(plane.Distance(n, k), plane.Distance(n, leader));
      }
    }
    const KeptGroups groups = KeptGroups::Clusters(r, r);
    for (const std::vector<std::int32_t>& members : groups.Groups()) {
      ASSERT_GE(members.size(), 2u);
      for (std::int32_t k : members)
        EXPECT_LE(plane.Distance(k, members.front()), t);
    }
  }
}

TEST(LeaderClusters, ThePairDecisionCanRefuseAndTiesGoToTheSmallerLeader) {
  // 3 is at distance 1 from both 1 and 2 (which are 2 apart, both kept at
  // threshold 1.5): the smaller number leads. 4 may join nobody.
  const std::vector<std::vector<std::int32_t>> near = {{}, {3, 4}, {3}, {1, 2}, {1}};
  const KeepFirstResult r = LeaderClusters(
      4, [&](std::int32_t n) { return near[n]; },
      [](std::int32_t n, std::int32_t) -> std::optional<double> {
        if (n == 4)
          return std::nullopt;
        return 1.0;
      });
  EXPECT_EQ(r.leader, (std::vector<std::int32_t>{0, 1, 2, 1, 4}));
}

TEST(KeepFirstExact, ByDescriptorsTheFirstOfEachGroupStandsForTheRest) {
  // Two groups of equal descriptors: {1, 3, 5} and {2, 4}.
  const FixedPairs store(5, {{1, 3}, {1, 5}, {3, 5}, {2, 4}});
  KeepFirstRule rule;
  rule.byDescriptors = true;
  const KeepFirstResult r = KeepFirst(store, 5, nullptr, rule, nullptr);
  EXPECT_EQ(r.leader, (std::vector<std::int32_t>{0, 1, 2, 1, 2, 1}));
  EXPECT_EQ(r.RemovedFlags(), (std::vector<bool>{false, false, false, true, true, true}));
  EXPECT_EQ(KeepFirstRemoved(store, 5, nullptr, rule), r.RemovedFlags());
  const KeptGroups groups = KeptGroups::Connected(DuplicateGroups(store), r);
  EXPECT_EQ(groups.RemovedCount(), 3);
  EXPECT_TRUE(groups.Kept(1));
  EXPECT_FALSE(groups.Kept(5));
  EXPECT_EQ(groups.GroupOf(4), 2);
}

}  // namespace
}  // namespace korvane
