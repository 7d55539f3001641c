// Structure keys one record at a time: the relations they give, and the
// readings that copies share.

#include "analysis/StructureKeyClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/PairRelations.h"
#include "pairs/DuplicateGroups.h"
#include "rdkit/RdkitStructureKeys.h"
#include "support/FixtureMolBlocks.h"

namespace korvane {
namespace {

using Block = std::vector<std::string>;

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(KORVANE_TEST_DATA) / name;
}

// Every compound duplicates every other: one group holding the whole file.
class AllAlike : public PairStore {
 public:
  explicit AllAlike(std::int32_t count) : count_(count) {}
  std::int32_t CompoundCount() const override { return count_; }
  void SetRule(const DuplicateRule& rule, ProgressSink&) override { rule_ = rule; }
  std::vector<std::int32_t> DuplicatesOf(std::int32_t n) const override {
    std::vector<std::int32_t> others;
    for (std::int32_t j = 1; j <= count_; ++j) {
      if (j != n)
        others.push_back(j);
    }
    return others;
  }

 private:
  std::int32_t count_;
};

void ExpectSameRelation(const PairRelation& got, const PairRelation& expected) {
  EXPECT_EQ(RelationWord(got.kind), std::string(RelationWord(expected.kind)));
  EXPECT_EQ(got.undefinedIn, expected.undefinedIn);
  EXPECT_EQ(got.isotopesDiffer, expected.isotopesDiffer);
}

// relation_pairs.sdf and relation_classes.sdf (tests/data/make says what
// each record is): every pair, asked for from the last compound down, gets
// what the two records read alone give, and what the command line's
// relations of the whole file give.
TEST(StructureKeyClasses, EveryPairGetsWhatTheRecordsReadAloneAndTheWholeFileGive) {
  for (const char* name : {"relation_pairs.sdf", "relation_classes.sdf"}) {
    SCOPED_TRACE(name);
    const std::vector<Block> blocks = testing::FixtureMolBlocks(Fixture(name));
    const auto count = static_cast<std::int32_t>(blocks.size()) - 1;
    ASSERT_GT(count, 10);
    const RdkitStructureKeys rdkit;
    std::vector<StructureKeys> alone(1);
    for (std::int32_t n = 1; n <= count; ++n)
      alone.push_back(rdkit.Compute(blocks[static_cast<std::size_t>(n)]));
    const AllAlike store(count);
    const DuplicateGroups groups(store);
    const PairRelations wholeFile(Fixture(name).string(), groups, 1);

    StructureKeyClasses classes;
    const auto read = [&](std::int32_t n) { return blocks[static_cast<std::size_t>(n)]; };
    for (std::int32_t a = count; a >= 1; --a) {
      for (std::int32_t b = 1; b <= count; ++b) {
        if (a == b)
          continue;
        SCOPED_TRACE(std::to_string(a) + " vs " + std::to_string(b));
        const PairRelation got = classes.Of(a, b, read);
        ExpectSameRelation(got, RelationOf(alone[a], alone[b]));
        ExpectSameRelation(got, wholeFile.Of(a, b));
      }
    }
  }
}

// Counts the readings, made by RDKit.
struct CountingReader {
  std::shared_ptr<RdkitStructureKeys> rdkit = std::make_shared<RdkitStructureKeys>();
  std::shared_ptr<int> readings = std::make_shared<int>(0);
  StructureKeys operator()(std::span<const std::string> block) const {
    ++*readings;
    return rdkit->Compute(block);
  }
};

TEST(StructureKeyClasses, CopiesThatRdkitReadsAlikeShareOneReading) {
  // relation_classes.sdf: 2 is 1 jittered, 8 and 10 are 6 jittered or
  // turned where no stereo test can tell; 3 is 1's diastereomer by its
  // coordinates alone.
  const std::vector<Block> blocks = testing::FixtureMolBlocks(Fixture("relation_classes.sdf"));
  const CountingReader counting;
  StructureKeyClasses classes{StructureKeyClasses::KeyReader(counting)};
  int blockReads = 0;
  const auto read = [&](std::int32_t n) {
    ++blockReads;
    return blocks[static_cast<std::size_t>(n)];
  };
  const struct {
    std::int32_t compound;
    int readings;  // in all, after it
  } steps[] = {{1, 1}, {2, 1}, {6, 2}, {8, 2}, {10, 2}, {3, 3}, {1, 3}};
  for (const auto& step : steps) {
    EXPECT_TRUE(classes.KeysOf(step.compound, read).readable) << step.compound;
    EXPECT_EQ(*counting.readings, step.readings) << step.compound;
  }
  // Each compound's block is read once, however often it is asked for.
  EXPECT_EQ(blockReads, 6);

  // Another file: nothing is taken from before.
  classes.Forget();
  classes.KeysOf(2, read);
  EXPECT_EQ(*counting.readings, 4);
}

TEST(StructureKeyClasses, MembersOfAClassReadUnreadableGetTheirOwnReading) {
  // Three copies of one block; the reader refuses every reading, naming it.
  const std::vector<Block> blocks = testing::FixtureMolBlocks(Fixture("relation_pairs.sdf"));
  int readings = 0;
  StructureKeyClasses classes([&](std::span<const std::string>) {
    StructureKeys keys;
    keys.problem = "reading " + std::to_string(++readings);
    return keys;
  });
  const auto read = [&](std::int32_t) { return blocks[1]; };
  EXPECT_EQ(classes.KeysOf(1, read).problem, "reading 1");
  EXPECT_EQ(classes.KeysOf(2, read).problem, "reading 2");
  EXPECT_EQ(classes.KeysOf(3, read).problem, "reading 3");
  EXPECT_EQ(classes.KeysOf(2, read).problem, "reading 2");
  const PairRelation relation = classes.Of(1, 3, read);
  EXPECT_EQ(relation.kind, RelationKind::Unknown);
  EXPECT_EQ(readings, 3);
}

}  // namespace
}  // namespace korvane
