#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "fragments/NameIndex.h"

namespace korvane {
namespace {

TEST(NameIndex, KeepsOneValuePerExactText) {
  NameIndex index;
  std::unordered_map<std::string, int> expected;
  // Short and long texts, texts that differ only in case or length, the
  // empty text, enough of them to grow the table several times.
  for (int k = 0; k < 20000; ++k) {
    std::string text =
        std::string(static_cast<std::size_t>(k % 40), 'C') + std::to_string(k % 7000);
    if (k % 3 == 0)
      text[0] = 'c';
    auto [value, isNew] = index.Insert(text, k);
    auto [it, fresh] = expected.emplace(text, k);
    ASSERT_EQ(isNew, fresh) << text;
    ASSERT_EQ(*value, it->second) << text;
  }
  EXPECT_TRUE(index.Insert("", 5).second);
  EXPECT_FALSE(index.Insert("", 6).second);
  EXPECT_EQ(index.Count(), expected.size() + 1);
  for (const auto& [text, value] : expected) {
    ASSERT_NE(index.Find(text), nullptr) << text;
    EXPECT_EQ(*index.Find(text), value);
  }
  EXPECT_EQ(index.Find("not there"), nullptr);
  EXPECT_EQ(index.Find(std::string(17, 'C') + "0"), nullptr);
}

}  // namespace
}  // namespace korvane
