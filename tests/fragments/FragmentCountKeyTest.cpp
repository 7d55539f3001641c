#include "fragments/FragmentCountKey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collections/tString.h"

namespace korvane {
namespace {

FragmentList ListOf(const std::vector<std::string>& texts) {
  FragmentList list;
  for (const std::string& t : texts)
    list.Add(t);
  return list;
}

std::string KeyOf(const std::vector<std::string>& sequences,
                  const std::vector<std::string>& centred = {}, bool foldCase = true) {
  const FragmentList a = ListOf(sequences), b = ListOf(centred);
  FragmentCountKey key;
  key.Make({&a, &b}, foldCase);
  return key.KeyText();
}

// The vocabulary takes two names for one exactly when tString::EqualNoCase
// does; the key's folding must agree on every pair of bytes.
TEST(FragmentCountKey, FoldsExactlyTheBytesTheVocabularyComparesWithoutCase) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
      ASSERT_EQ(FragmentCountKey::Folded(a) == FragmentCountKey::Folded(b),
                tString::EqualNoCase(a, b))
          << x << " " << y;
    }
  }
}

TEST(FragmentCountKey, KeysAreEqualExactlyWhenTheFoldedCountsAre) {
  struct Case {
    std::vector<std::string> a, b;
    bool equal;
  };
  const std::vector<Case> cases{
      // Order within and across the lists does not matter.
      {{"C-C", "C-O", "C-C"}, {"C-O", "C-C", "C-C"}, true},
      {{"C-C", "O(C')"}, {"O(C')", "C-C"}, true},
      // Counts do.
      {{"C-C", "C-O"}, {"C-C", "C-O", "C-O"}, false},
      {{"C-C"}, {"C-C", "C-C"}, false},
      // Case variants count as one text, as the vocabulary compares them.
      {{"CA(O'O')", "C-C"}, {"Ca(O'O')", "C-C"}, true},
      {{"Cl-C", "CL-C"}, {"Cl-C", "Cl-C"}, true},
      // Texts must not run into each other.
      {{"C-C", "C"}, {"C", "-CC"}, false},
      {{"AB"}, {"A", "B"}, false},
      {{}, {}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOf(c.a) == KeyOf(c.b), c.equal)
        << ::testing::PrintToString(c.a) << " vs " << ::testing::PrintToString(c.b);
  }
  EXPECT_EQ(KeyOf({"C-C"}, {"O(C')"}), KeyOf({"O(C')", "C-C"}));
}

// Structures read as chemists read them keep carbon dioxide's "CA(O'O')"
// apart from calcium's "Ca(O'O')", as find does at that level.
TEST(FragmentCountKey, UnfoldedKeysTellCaseVariantsApart) {
  EXPECT_NE(KeyOf({"CA(O'O')", "C-C"}, {}, false), KeyOf({"Ca(O'O')", "C-C"}, {}, false));
  EXPECT_EQ(KeyOf({"C-C", "Ca(O'O')"}, {}, false), KeyOf({"Ca(O'O')", "C-C"}, {}, false));
  const FragmentList a = ListOf({"Co", "CO", "CO"});
  FragmentCountKey key;
  key.Make({&a}, false);
  ASSERT_EQ(key.Counts().size(), 2u);
  EXPECT_EQ(key.Counts()[0], (std::pair<std::string, std::int32_t>{"CO", 2}));
  EXPECT_EQ(key.Norm(), std::sqrt(5.0));
}

TEST(FragmentCountKey, NormAndVectorAreThoseOfTheFoldedCounts) {
  const FragmentList a = ListOf({"C-C", "C-C", "c-c", "C-O"});
  FragmentCountKey key;
  key.Make({&a});
  ASSERT_EQ(key.Cells().size(), 2u);
  EXPECT_EQ(key.Norm(), std::sqrt(3.0 * 3.0 + 1.0));
  EXPECT_LT(key.Cells()[0].column, key.Cells()[1].column);
  const std::string text = key.VectorText();
  EXPECT_EQ(text.size(), 2 * 18 + 1u) << text;
  EXPECT_NE(text.find(":3"), std::string::npos) << text;
  EXPECT_NE(text.find(":1"), std::string::npos) << text;
}

TEST(FragmentCountKey, TheHashIsXxh3OfTheBytes) {
  // XXH3-128 values (the empty one as xxHash publishes it): workers built
  // anywhere must make the same keys.
  std::uint64_t low = 1, high = 1;
  FragmentCountKey::Hash128("", low, high);
  EXPECT_EQ(low, 0x6001c324468d497full);
  EXPECT_EQ(high, 0x99aa06d3014798d8ull);
  FragmentCountKey::Hash128("The quick brown fox jumps over the lazy dog", low, high);
  EXPECT_EQ(low, 0x24a1cc2e3a8a7651ull);
  EXPECT_EQ(high, 0xddd650205ca3e7faull);
}

}  // namespace
}  // namespace korvane
