/*
 * Pins down how the key classes hash, order and compare for equality, with fixed values that the
 * hash table's bucket positions build on. Hashes and orders are tested on single objects first,
 * then the class check that makes an ordering between unrelated classes raise ECompareException.
 * The free functions that also accept null pointers come after that, and last a hash entry used as
 * a key itself. Ordering and equality follow different class rules: a case-insensitive string can
 * be ordered against a plain one, but the two are not equal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "collections/ECompareException.h"
#include "collections/tHashEntry.h"
#include "collections/tInteger.h"
#include "collections/tString.h"
#include "collections/tStringNoCase.h"

namespace korvane {
namespace {

// Reduces a result to -1, 0 or 1, so the string tests depend on the sign of CompareTo and not on
// its size.
int Sign(int v) {
  return (v > 0) - (v < 0);
}

// The hash multiplies by 31 and adds the next byte: "AB" gives 65 * 31 + 66 = 2081. Long texts
// exceed 32 bits and keep the wrapped value.
TEST(StringHashCode, KnownTextsIncludingWrapAround) {
  const struct {
    const char* text;
    std::int32_t hash;
  } cases[] = {{"", 0},
               {"A", 65},
               {"AB", 2081},
               {"abc", 96354},
               {"Cl", 2185},
               {"CL", 2153},
               {"All fragments", 1050239044},
               {"Set of Fragments.", 1748525846},
               {"\xFF", 255}};  // byte value, never a negative char
  for (const auto& c : cases) {
    EXPECT_EQ(tString::StringHash(c.text), c.hash) << c.text;
    EXPECT_EQ(tString(c.text).HashCode(), c.hash) << c.text;
    // Case-insensitive keys still hash on the exact characters.
    EXPECT_EQ(tStringNoCase(c.text).HashCode(), c.hash) << c.text;
  }
}

// A hash left over from the old text "A" would still be 65.
TEST(StringHashCode, SetTextKeepsHashInStep) {
  tString s("A");
  s.SetText("All fragments");
  EXPECT_EQ(s.Text(), "All fragments");
  EXPECT_EQ(s.HashValue(), 1050239044);
}

TEST(StringCompare, ExactAndCaseFoldingOrders) {
  const struct {
    const char* a;
    const char* b;
    int exact;
    int noCase;
  } cases[] = {
      {"abc", "ABC", 1, 0},   {"abc", "abc", 0, 0}, {"ab", "abc", -1, -1},  // a prefix orders first
      {"abd", "ABC", 1, 1},   {"a", "_", 1, -1},  // folding goes to upper case: 'A' < '_' < 'a'
      {"\xE9", "\xC9", 1, 1},                     // only a..z fold; bytes compare unsigned
      {"\xE9", "z", 1, 1},    {"", "", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(tString(c.a).CompareTo(tString(c.b))), c.exact) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(tStringNoCase(c.a).CompareTo(tStringNoCase(c.b))), c.noCase)
        << c.a << " / " << c.b;
  }
  // A case-insensitive receiver accepts a plain tString as Other.
  EXPECT_EQ(tStringNoCase("cl").CompareTo(tString("CL")), 0);
}

// Zero and the positive values here hash to the value plus one, while -3 hashes to itself. For
// INT_MAX the added one wraps round to INT_MIN, which a table must still turn into a valid bucket.
TEST(IntegerKey, HashCodesAndOrder) {
  EXPECT_EQ(tInteger(0).HashCode(), 1);
  EXPECT_EQ(tInteger(5).HashCode(), 6);
  EXPECT_EQ(tInteger(-3).HashCode(), -3);
  EXPECT_EQ(tInteger(INT_MAX).HashCode(), INT_MIN);
  EXPECT_EQ(tInteger(2).CompareTo(tInteger(10)), -1);
  EXPECT_EQ(tInteger(10).CompareTo(tInteger(2)), 1);
  EXPECT_EQ(tInteger(7).CompareTo(tInteger(7)), 0);
  EXPECT_EQ(tInteger(7).AsReal(), 7.0);
}

// The first name in the message can be a base class of the receiver: tNumeric for a tInteger,
// tString for a tStringNoCase. The second is the other object's own class.
TEST(CheckComparable, UnrelatedClassesRaiseWithBothClassNames) {
  const struct {
    std::unique_ptr<tComparable> receiver;
    std::unique_ptr<tComparable> other;
    const char* message;
  } cases[] = {
      {std::make_unique<tInteger>(1), std::make_unique<tString>("x"),
       "tNumeric cannot be compared with tString"},
      {std::make_unique<tString>("x"), std::make_unique<tInteger>(1),
       "tString cannot be compared with tInteger"},
      {std::make_unique<tStringNoCase>("x"), std::make_unique<tInteger>(1),
       "tString cannot be compared with tInteger"},
      {std::make_unique<tHashEntry>(std::make_unique<tInteger>(1), nullptr),
       std::make_unique<tInteger>(1), "tHashEntry cannot be compared with tInteger"},
  };
  // The exception is caught by hand because its text is checked as well as its type.
  for (const auto& c : cases) {
    try {
      c.receiver->CompareTo(*c.other);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const ECompareException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A derived object passes where its base class is asked for, but not the other way round.
  EXPECT_NO_THROW(CheckComparable(tStringNoCase("x"), tString::Class));
  EXPECT_THROW(CheckComparable(tString("x"), tStringNoCase::Class), ECompareException);
}

TEST(ComparablesEqual, NoneIdentityAndExactClass) {
  tString plain("abc");
  tStringNoCase folded("ABC");
  tStringNoCase foldedToo("abc");
  tString plainToo("abc");
  EXPECT_TRUE(ComparablesEqual(nullptr, nullptr));
  EXPECT_FALSE(ComparablesEqual(nullptr, &plain));
  EXPECT_FALSE(ComparablesEqual(&plain, nullptr));
  EXPECT_TRUE(ComparablesEqual(&plain, &plain));
  EXPECT_TRUE(ComparablesEqual(&plain, &plainToo));
  EXPECT_TRUE(ComparablesEqual(&folded, &foldedToo));
  // Same text, different exact class: never equal, and no exception either.
  EXPECT_FALSE(ComparablesEqual(&plain, &foldedToo));
  // Tested in both directions, since the answer must not depend on which side is the
  // case-insensitive one.
  EXPECT_FALSE(ComparablesEqual(&foldedToo, &plain));
  tInteger one(1);
  EXPECT_FALSE(ComparablesEqual(&one, &plain));
}

// With exactly one null the answer is -1 from either side, so the sign gives an order just when
// both objects are present.
TEST(CompareComparables, NoneOrdersFirst) {
  tInteger two(2), ten(10);
  EXPECT_EQ(CompareComparables(nullptr, nullptr), 0);
  EXPECT_EQ(CompareComparables(nullptr, &two), -1);
  EXPECT_EQ(CompareComparables(&two, nullptr), -1);  // CompareWith answers for a missing Other
  EXPECT_EQ(CompareComparables(&two, &two), 0);
  EXPECT_EQ(CompareComparables(&two, &ten), -1);
  EXPECT_EQ(CompareWith(two, nullptr), -1);
  EXPECT_EQ(CompareWith(ten, &two), 1);
}

// The entry passes on its key's hash, and the null values play no part in the order.
TEST(HashEntryAsComparable, OrdersByKeyAndHashesLikeIt) {
  tHashEntry a(std::make_unique<tString>("All fragments"), nullptr);
  tHashEntry b(std::make_unique<tString>("B"), nullptr);
  EXPECT_EQ(a.HashCode(), 1050239044);
  EXPECT_LT(a.CompareTo(b), 0);
  EXPECT_GT(b.CompareTo(a), 0);
}

}  // namespace
}  // namespace korvane
