#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/PairRelation.h"
#include "rdkit/RdkitStructureKeys.h"
#include "support/FixtureMolBlocks.h"

namespace korvane {
namespace {

using Block = std::vector<std::string>;

// The MOL blocks of relation_pairs.sdf (tests/data/make/relation_pairs.py
// says what each record is).
std::vector<Block> FixtureBlocks() {
  return testing::FixtureMolBlocks(std::filesystem::path(KORVANE_TEST_DATA) / "relation_pairs.sdf");
}

struct Case {
  int a, b;
  RelationKind kind;
  int undefinedIn;
  // SameUnder with no merge, stereo, isotopes, both: what clean deletes.
  const char* removedUnder;
};

const Case kCases[] = {
    {1, 4, RelationKind::Same, 0, "1111"},             // renumbered atoms
    {8, 10, RelationKind::Same, 0, "1111"},            // two 3D poses
    {8, 17, RelationKind::Same, 0, "1111"},            // 3D coordinates vs wedges
    {5, 20, RelationKind::Same, 0, "1111"},            // E in 2D and in 3D
    {1, 2, RelationKind::Stereoisomers, 0, "0101"},    // enantiomers
    {1, 3, RelationKind::Stereoisomers, 2, "0101"},    // defined vs racemic
    {3, 2, RelationKind::Stereoisomers, 1, "0101"},    // racemic vs defined
    {5, 6, RelationKind::Stereoisomers, 0, "0101"},    // E vs Z
    {6, 7, RelationKind::Stereoisomers, 2, "0101"},    // Z vs "either"
    {8, 9, RelationKind::Stereoisomers, 0, "0101"},    // diastereomers, 3D only
    {11, 12, RelationKind::Isotopologues, 0, "0011"},  // 13C
    {19, 18, RelationKind::Isotopologues, 0, "0011"},  // deuterium
    {13, 14, RelationKind::Other, 0, "0000"},          // positional isomers
    {1, 11, RelationKind::Other, 0, "0000"},
    {15, 16, RelationKind::Unknown, 0, "0000"},  // RDKit refuses both
    {1, 15, RelationKind::Unknown, 0, "0000"},
};

TEST(PairRelation, EachFixturePairHasItsKnownRelation) {
  const std::vector<Block> blocks = FixtureBlocks();
  ASSERT_EQ(blocks.size(), 21u);
  const RdkitStructureKeys rdkit;
  std::vector<StructureKeys> keys(1);
  for (std::size_t n = 1; n < blocks.size(); ++n)
    keys.push_back(rdkit.Compute(blocks[n]));
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    const PairRelation relation = RelationOf(keys[c.a], keys[c.b]);
    EXPECT_EQ(RelationWord(relation.kind), std::string(RelationWord(c.kind)));
    EXPECT_EQ(relation.undefinedIn, c.undefinedIn);
    EXPECT_FALSE(relation.isotopesDiffer);
    const MergeChoice merges[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    std::string removed;
    for (const MergeChoice& merge : merges)
      removed += SameUnder(keys[c.a], keys[c.b], merge) ? '1' : '0';
    EXPECT_EQ(removed, c.removedUnder);
    // The relation does not depend on which record comes first.
    EXPECT_EQ(RelationOf(keys[c.b], keys[c.a]).kind, relation.kind);
  }
}

TEST(PairRelation, UnreadableRecordSaysWhy) {
  const std::vector<Block> blocks = FixtureBlocks();
  const StructureKeys keys = RdkitStructureKeys().Compute(blocks.at(15));
  EXPECT_FALSE(keys.readable);
  EXPECT_NE(keys.problem.find("valence"), std::string::npos) << keys.problem;
  // Not even a counts line: refused, never thrown.
  const StructureKeys empty = RdkitStructureKeys().Compute(Block{"title", "", ""});
  EXPECT_FALSE(empty.readable);
  EXPECT_FALSE(empty.problem.empty());
}

TEST(PairRelation, StereoAndIsotopesBothDifferingAreStereoisomersSaidSo) {
  StructureKeys a, b;
  a.readable = b.readable = true;
  a.full = "C[C@H](N)C(=O)O";
  b.full = "[13CH3][C@@H](N)C(=O)O";
  b.withoutStereo = "[13CH3]C(N)C(=O)O";
  a.withoutStereo = "CC(N)C(=O)O";
  b.withoutIsotopes = "C[C@@H](N)C(=O)O";
  b.constitution = "CC(N)C(=O)O";
  a.definedStereo = b.definedStereo = 1;
  const PairRelation relation = RelationOf(a, b);
  EXPECT_EQ(relation.kind, RelationKind::Stereoisomers);
  EXPECT_TRUE(relation.isotopesDiffer);
  EXPECT_FALSE(SameUnder(a, b, {true, false}));
  EXPECT_FALSE(SameUnder(a, b, {false, true}));
  EXPECT_TRUE(SameUnder(a, b, {true, true}));
}

}  // namespace
}  // namespace korvane
