#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fragments/FragmentBlockCache.h"

namespace korvane {
namespace {

using Line = FragmentBlockCache::Line;
using Key = std::vector<std::int32_t>;

struct Kept {
  Key key;
  std::string block;
  std::vector<Line> lines;
};

Kept Sample(std::int32_t atoms, const std::string& text) {
  return {{atoms, 1, 2, 1, 6, 0, 8, 0},
          text + "\r\n$$$$\r\n",
          {{0x1234u + static_cast<std::uint64_t>(atoms), 0, static_cast<std::uint32_t>(text.size()),
            1}}};
}

bool Same(const std::vector<Line>& a, const std::vector<Line>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Hash != b[i].Hash || a[i].Offset != b[i].Offset || a[i].Length != b[i].Length ||
        a[i].Count != b[i].Count) {
      return false;
    }
  }
  return true;
}

bool Finds(FragmentBlockCache& cache, const Kept& k) {
  const std::shared_ptr<const FragmentBlockCache::Block> found =
      cache.Find(FragmentBlockCache::HashOf(k.key), k.key);
  if (!found)
    return false;
  EXPECT_EQ(found->Text, k.block);
  EXPECT_TRUE(Same(found->Lines, k.lines));
  return true;
}

void Offer(FragmentBlockCache& cache, const Kept& k) {
  cache.Keep(FragmentBlockCache::HashOf(k.key), k.key, k.block, k.lines);
}

// A molecule met twice, as the run offers the block of each.
void Keep(FragmentBlockCache& cache, const Kept& k) {
  Offer(cache, k);
  Offer(cache, k);
}

TEST(FragmentBlockCacheTest, GivesBackABlockForItsWholeKeyOnly) {
  FragmentBlockCache cache;
  const Kept co = Sample(2, "C-O");
  Offer(cache, co);
  EXPECT_FALSE(Finds(cache, co));  // met once: not worth a copy yet
  Offer(cache, co);
  EXPECT_TRUE(Finds(cache, co));

  Kept other = co;
  other.key.back() = 7;  // a mark
  EXPECT_FALSE(Finds(cache, other));
  other = co;
  other.key.pop_back();  // a shorter key that starts the same
  EXPECT_FALSE(Finds(cache, other));

  // A second block for a key already kept leaves the first.
  Kept again = co;
  again.block = "C=O\r\n$$$$\r\n";
  Keep(cache, again);
  EXPECT_TRUE(Finds(cache, co));
  EXPECT_EQ(cache.BlockCount(), 1u);
}

TEST(FragmentBlockCacheTest, ManyBlocksAreAllFound) {
  FragmentBlockCache cache;
  std::vector<Kept> all;
  for (int n = 1; n <= 5000; ++n)
    all.push_back(Sample(n, "C(" + std::to_string(n) + ")"));
  for (const Kept& k : all)
    Offer(cache, k);
  for (const Kept& k : all)
    ASSERT_FALSE(Finds(cache, k));
  // Each met a second time right after the first: nothing can have pushed
  // its first meeting out.
  FragmentBlockCache twice;
  for (const Kept& k : all)
    Keep(twice, k);
  for (const Kept& k : all)
    ASSERT_TRUE(Finds(twice, k));
}

// When the next block would pass the limit, blocks that were copied at least
// as often as kept stay; otherwise the cache lets go of all and keeps no more.
TEST(FragmentBlockCacheTest, WhenFullItKeepsWhatPaysAndDropsWhatDoesNot) {
  const struct {
    int copies;
    bool stays;
  } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copies);
    const Kept first = Sample(1, "C-C");
    const Kept second = Sample(2, "C-N");
    const Kept big = Sample(3, std::string(4096, 'C'));
    // Room for the first two blocks (and the empty table), not for the big one.
    FragmentBlockCache cache(8 << 10);
    Keep(cache, first);
    Keep(cache, second);
    for (int i = 0; i < c.copies; ++i)
      EXPECT_TRUE(Finds(cache, first));
    Keep(cache, big);
    EXPECT_EQ(cache.Stopped(), !c.stays);
    EXPECT_EQ(Finds(cache, first), c.stays);
    EXPECT_FALSE(Finds(cache, big));
    // Full either way: nothing more is kept.
    const Kept small = Sample(4, "O");
    Keep(cache, small);
    EXPECT_FALSE(Finds(cache, small));
  }
}

// A block handed out stays as it was while the cache grows, and after the
// cache lets go of everything.
TEST(FragmentBlockCacheTest, BlocksHandedOutOutliveTheCache) {
  const Kept first = Sample(1, "C-C");
  std::shared_ptr<const FragmentBlockCache::Block> held;
  {
    FragmentBlockCache cache(64 << 10);
    Keep(cache, first);
    held = cache.Find(FragmentBlockCache::HashOf(first.key), first.key);
    for (int n = 2; n <= 2000; ++n)
      Keep(cache, Sample(n, std::string(64, 'N')));
    EXPECT_TRUE(cache.Stopped());
    EXPECT_FALSE(Finds(cache, first));
  }
  ASSERT_TRUE(held);
  EXPECT_EQ(held->Text, first.block);
  EXPECT_TRUE(Same(held->Lines, first.lines));
}

}  // namespace
}  // namespace korvane
