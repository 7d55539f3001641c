#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/PairRelation.h"
#include "analysis/PerceptionClassKey.h"
#include "rdkit/RdkitStructureKeys.h"
#include "support/FixtureMolBlocks.h"

namespace korvane {
namespace {

using Block = std::vector<std::string>;

std::vector<Block> FixtureBlocks(const std::string& name) {
  return testing::FixtureMolBlocks(std::filesystem::path(KORVANE_TEST_DATA) / name);
}

bool KeptCoordinates(const std::string& key) {
  return !key.empty() && key[0] == 'X';
}

// relation_classes.sdf: tests/data/make/relation_classes.py says what each
// record is.
TEST(PerceptionClassKey, SharesAKeyOnlyWhereTheGeometryAgreesOnEveryStereoTest) {
  const std::vector<Block> blocks = FixtureBlocks("relation_classes.sdf");
  ASSERT_EQ(blocks.size(), 14u);
  struct Case {
    int a, b;
    bool shared;
  };
  const std::vector<Case> cases = {
      {1, 2, true},     // 3D, jittered
      {1, 3, false},    // diastereomer by the coordinates, same table
      {1, 4, false},    // a centre within the band around RDKit's flat volume
      {6, 8, true},     // 2D E, jittered
      {6, 7, false},    // E and Z, same table
      {6, 9, false},    // a substituent in line within RDKit's tolerance
      {6, 10, true},    // just outside the tolerance and its band
      {11, 12, false},  // wedges: the coordinates as written
      {11, 13, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PerceptionClassKey(blocks[c.a]) == PerceptionClassKey(blocks[c.b]), c.shared)
        << c.a << " " << c.b;
  }
  for (const int n : {4, 5, 9, 11, 12, 13})
    EXPECT_TRUE(KeptCoordinates(PerceptionClassKey(blocks[n]))) << n;
  for (const int n : {1, 2, 3, 6, 7, 8, 10})
    EXPECT_FALSE(KeptCoordinates(PerceptionClassKey(blocks[n]))) << n;
}

// The claim the relations rest on: records with one key are one structure to
// RDKit, on every fixture that has stereo by wedges, coordinates or parities.
TEST(PerceptionClassKey, EqualKeysMeanEqualReadings) {
  const RdkitStructureKeys rdkit;
  for (const char* name : {"relation_classes.sdf", "relation_pairs.sdf"}) {
    const std::vector<Block> blocks = FixtureBlocks(name);
    std::vector<std::string> keys;
    std::vector<StructureKeys> readings;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
      keys.push_back(PerceptionClassKey(blocks[i]));
      readings.push_back(rdkit.Compute(blocks[i]));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      for (std::size_t j = i + 1; j < keys.size(); ++j) {
        if (keys[i] != keys[j])
          continue;
        const StructureKeys& a = readings[i];
        const StructureKeys& b = readings[j];
        EXPECT_EQ(a.readable, b.readable) << name << " " << i + 1 << " " << j + 1;
        EXPECT_EQ(a.full, b.full) << name << " " << i + 1 << " " << j + 1;
        EXPECT_EQ(a.definedStereo, b.definedStereo) << name << " " << i + 1 << " " << j + 1;
      }
    }
  }
}

// What a record may change without leaving its class, and what sends it to a
// class of its own.
TEST(PerceptionClassKey, NameCommentAndProgramLineDoNotCountTheTableDoes) {
  const Block pentene = FixtureBlocks("relation_classes.sdf")[6];
  const std::string key = PerceptionClassKey(pentene);
  struct Edit {
    const char* what;
    int line;
    std::string text;
    bool sameKey;
  };
  const std::string atom = pentene[4];
  const std::vector<Edit> edits = {
      {"another name", 0, "pentene, another name", true},
      {"another comment", 2, "drawn again", true},
      {"another program and date", 1, "  OTHER   0101990000" + pentene[1].substr(20), true},
      {"another dimension code", 1, pentene[1].substr(0, 20) + "3D", false},
      {"a charge", 4, atom.substr(0, 36) + "  3" + atom.substr(39), false},
      {"an isotope", 4, atom.substr(0, 34) + " 1" + atom.substr(36), false},
      {"a z just off zero", 4, atom.substr(0, 20) + "    0.0001" + atom.substr(30), false},
      {"a coordinate that is not a plain number", 4, "   1.0e+00" + atom.substr(10), false},
  };
  for (const Edit& e : edits) {
    Block changed = pentene;
    changed[static_cast<std::size_t>(e.line)] = e.text;
    EXPECT_EQ(PerceptionClassKey(changed) == key, e.sameKey) << e.what;
  }
  // A record with a different stereo or table never joins the class.
  Block wedged = pentene;
  wedged[4 + 5] = wedged[4 + 5].substr(0, 9) + "  1" + wedged[4 + 5].substr(12);
  EXPECT_TRUE(KeptCoordinates(PerceptionClassKey(wedged)));
}

}  // namespace
}  // namespace korvane
