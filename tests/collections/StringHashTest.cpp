/*
 * Checks how tStringHash orders, replaces, removes and iterates its names, and when case variants
 * count as one key. Names are put in, read back through an iterator or ForEachName, and compared
 * with a worked-out order, an earlier reading or a plain tHashTable. The worked-out orders follow
 * from hash modulo capacity, so another name or starting capacity changes them. Replacing a value
 * leaves open iterators usable, while adding or removing a name through the hash ends their use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "collections/tHashTable.h"
#include "collections/tInteger.h"
#include "collections/tStringHash.h"
#include "collections/tStringNoCase.h"

namespace korvane {
namespace {

using Names = std::vector<std::string>;

// A new iterator already stands on the first entry, so the key is read before any Next, and an
// empty hash gives null and skips the loop. HasNext is asked before each Next, so the walk stops
// on the last entry.
Names IterationOrder(tStringHash& hash) {
  Names out;
  auto it = hash.GetIterator();
  for (const tComparable* key = it->CurrentKey(); key != nullptr;) {
    out.push_back(static_cast<const tString*>(key)->Text());
    if (!it->HasNext())
      break;
    it->Next();
    key = it->CurrentKey();
  }
  return out;
}

Names ForEachOrder(const tStringHash& hash) {
  Names out;
  hash.ForEachName([&](const std::string& name) { out.push_back(name); });
  return out;
}

// Put's result is dropped, so a repeated name would pass unnoticed here.
void PutAll(tStringHash& hash, const Names& names) {
  for (const auto& n : names)
    hash.Put(n, nullptr);
}

// 'A' hashes to 65, 'K' to 75 and 'U' to 85, all 5 modulo 10. A new name goes to the head of its
// chain and buckets are walked upward, so U, K, A come before B although B was put second.
TEST(StringHashOrder, NamesSharingABucketComeNewestFirst) {
  tStringHash hash(false, 10);
  PutAll(hash, {"A", "B", "K", "U"});  // buckets 5, 6, 5, 5
  EXPECT_EQ(IterationOrder(hash), (Names{"U", "K", "A", "B"}));
  EXPECT_EQ(ForEachOrder(hash), IterationOrder(hash));
}

// With 10 buckets 'A' (65) is in 5 and 'V' (86) in 6; with 21 both leave remainder 2. Growth moves
// 'A' first and then puts 'V' ahead of it. The others stay alone, from 'C' (67) in 4 to 'J' (74)
// in 11.
TEST(StringHashOrder, GrowthReversesNamesThatMeetInOneBucket) {
  tStringHash hash(false, 10);
  PutAll(hash, {"A", "V", "C", "D", "E", "F", "G", "H", "I"});
  EXPECT_EQ(hash.Table().Capacity(), 10);
  EXPECT_EQ(IterationOrder(hash), (Names{"F", "G", "H", "I", "A", "V", "C", "D", "E"}));
  // Nine names fit and the tenth makes the table grow; the new threshold is 21 * 0.75 = 15.75,
  // rounded to 16.
  EXPECT_TRUE(hash.Put("J", nullptr));
  EXPECT_EQ(hash.Table().Capacity(), 21);
  EXPECT_EQ(hash.Table().Threshold(), 16);
  EXPECT_EQ(IterationOrder(hash), (Names{"V", "A", "C", "D", "E", "F", "G", "H", "I", "J"}));
  EXPECT_EQ(ForEachOrder(hash), IterationOrder(hash));
}

TEST(StringHashOrder, EmptyHashIteratesNothing) {
  tStringHash hash(false, 10);
  auto it = hash.GetIterator();
  EXPECT_EQ(it->CurrentKey(), nullptr);
  EXPECT_EQ(it->CurrentValue(), nullptr);
  EXPECT_FALSE(it->HasNext());
  EXPECT_FALSE(it->IsEntryValid());
  it->Next();
  EXPECT_EQ(it->CurrentKey(), nullptr);
  EXPECT_TRUE(ForEachOrder(hash).empty());
}

TEST(StringHashPut, PresentNameKeepsItsPlaceAndSpellingAndTakesTheNewValue) {
  tStringHash hash(false, 16);
  PutAll(hash, {"a", "B", "K", "U"});
  const Names before = IterationOrder(hash);
  const std::int32_t mods = hash.Table().ModCount();
  auto seven = std::make_shared<tInteger>(7);
  // 16 buckets: "a" (97) and "A" (65) share bucket 1, so they are one key.
  EXPECT_FALSE(hash.Put("A", seven));
  EXPECT_EQ(hash.Count(), 4);
  EXPECT_EQ(hash.Table().ModCount(), mods);
  EXPECT_EQ(IterationOrder(hash), before);  // still spelled "a"
  EXPECT_EQ(hash.Get("a"), seven);
  EXPECT_EQ(hash.ValueOf("A"), seven.get());
}

// The bucket comes from the hash of the exact spelling, and case is ignored only among names
// within that bucket. 'Cl' is 67 * 31 + 108 = 2185 and 'CL' is 67 * 31 + 76 = 2153, hence the
// different buckets.
TEST(StringHashCase, CaseVariantsAreOneKeyOnlyWhenTheyShareABucket) {
  // 10 buckets: "Cl" (2185) sits in bucket 5, "CL" (2153) in bucket 3, so the
  // case-insensitive hash keeps both, and "cl" (3177, bucket 7) finds neither.
  tStringHash hash(false, 10);
  EXPECT_TRUE(hash.Put("Cl", nullptr));
  EXPECT_TRUE(hash.Put("CL", nullptr));
  EXPECT_EQ(hash.Count(), 2);
  EXPECT_FALSE(hash.ContainsKey("cl"));
  EXPECT_TRUE(hash.ContainsKey("CL"));
  // 16 buckets: "a" and "A" meet in bucket 1 and are one key.
  tStringHash small(false, 16);
  EXPECT_TRUE(small.Put("a", nullptr));
  EXPECT_FALSE(small.Put("A", nullptr));
  EXPECT_TRUE(small.ContainsKey("A"));
  // A case-sensitive hash never folds.
  tStringHash exact(true, 16);
  EXPECT_TRUE(exact.Put("a", nullptr));
  EXPECT_TRUE(exact.Put("A", nullptr));
  EXPECT_FALSE(exact.ContainsKey("b"));
  EXPECT_EQ(exact.Count(), 2);
  auto it = exact.GetIterator();
  EXPECT_STREQ(it->CurrentKey()->ClassName(), "tString");
  auto it2 = small.GetIterator();
  EXPECT_STREQ(it2->CurrentKey()->ClassName(), "tStringNoCase");
}

// Remove returns the stored value, so null can mean an absent name or one stored with null. 'C-C'
// gets a real value to tell the two apart.
TEST(StringHashRemove, RemovedNameIsGoneAndAbsentNameGivesNone) {
  tStringHash hash(false, 10);
  auto value = std::make_shared<tInteger>(3);
  hash.Put("C-C", value);
  hash.Put("C-N", nullptr);
  const std::int32_t mods = hash.Table().ModCount();
  EXPECT_EQ(hash.Remove("X"), nullptr);
  EXPECT_EQ(hash.Table().ModCount(), mods);
  EXPECT_EQ(hash.Remove("C-C"), value);
  EXPECT_EQ(hash.Table().ModCount(), mods + 1);
  EXPECT_FALSE(hash.ContainsKey("C-C"));
  EXPECT_EQ(hash.Count(), 1);
  EXPECT_EQ(IterationOrder(hash), (Names{"C-N"}));
}

TEST(StringHashIterator, ChangesBehindItsBackInvalidateIt) {
  tStringHash hash(false, 10);
  PutAll(hash, {"A", "B", "C"});
  auto it = hash.GetIterator();
  hash.Put("B", std::make_shared<tInteger>(1));  // a present name: still valid
  EXPECT_TRUE(it->IsValid());
  EXPECT_NO_THROW(it->Next());
  hash.Put("D", nullptr);  // a new name
  EXPECT_FALSE(it->IsValid());
  // IsValid merely reports a stale iterator; these calls must throw, even the ones that only ask.
  for (auto op : std::vector<std::function<void()>>{
           [&] { it->Next(); }, [&] { it->HasNext(); }, [&] { it->CurrentKey(); },
           [&] { it->CurrentValue(); }, [&] { it->IsEntryValid(); }, [&] { it->RemoveCurrent(); },
           [&] { it->SetCurrentValue(nullptr); }}) {
    try {
      op();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Iterator no longer valid");
    }
  }
  EXPECT_EQ(hash.Count(), 4);  // the failed RemoveCurrent removed nothing

  auto afterRemove = hash.GetIterator();
  hash.Remove("A");
  EXPECT_THROW(afterRemove->Next(), std::runtime_error);
  auto afterClear = hash.GetIterator();
  hash.Clear();
  EXPECT_EQ(hash.Count(), 0);
  // Four names never made the table grow, so this does not tell what Clear does to a table that
  // had grown.
  EXPECT_EQ(hash.Table().Capacity(), 10);
  EXPECT_FALSE(afterClear->IsValid());
  EXPECT_THROW(afterClear->CurrentKey(), std::runtime_error);
}

// After RemoveCurrent the iterator stands on the gap: valid itself, but without a current entry
// until Next. Had the removal already moved on to 'B', the Next below would skip it.
TEST(StringHashIterator, RemoveCurrentStaysOnTheFollowingEntry) {
  tStringHash hash(false, 10);
  PutAll(hash, {"A", "B", "C"});  // buckets 5, 6, 7
  auto it = hash.GetIterator();
  it->RemoveCurrent();
  EXPECT_TRUE(it->IsValid());
  EXPECT_EQ(it->CurrentKey(), nullptr);
  EXPECT_EQ(it->CurrentValue(), nullptr);
  EXPECT_FALSE(it->IsEntryValid());
  EXPECT_TRUE(it->HasNext());
  try {
    it->SetCurrentValue(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The entry is not valid");
  }
  it->RemoveCurrent();  // nothing: the entry is already gone
  EXPECT_EQ(hash.Count(), 2);
  it->Next();
  EXPECT_EQ(static_cast<const tString*>(it->CurrentKey())->Text(), "B");
  ASSERT_TRUE(it->HasNext());
  it->Next();
  EXPECT_EQ(static_cast<const tString*>(it->CurrentKey())->Text(), "C");
  EXPECT_FALSE(it->HasNext());
  auto value = std::make_shared<tInteger>(9);
  it->SetCurrentValue(value);
  EXPECT_EQ(hash.Get("C"), value);
  EXPECT_EQ(IterationOrder(hash), (Names{"B", "C"}));
}

// 'Q' is alone in bucket 1, U, K, A are chained in 5, 'V' is in 6 and 'C' in 7. The walk thus
// removes the head, middle and end of a chain as well as lone entries.
TEST(StringHashIterator, RemovingEveryEntryThroughTheIteratorEmptiesTheHash) {
  tStringHash hash(false, 10);
  PutAll(hash, {"A", "V", "K", "U", "C", "Q"});
  const Names order = IterationOrder(hash);
  Names seen;
  auto it = hash.GetIterator();
  while (true) {
    const tComparable* key = it->CurrentKey();
    ASSERT_NE(key, nullptr);
    seen.push_back(static_cast<const tString*>(key)->Text());
    it->RemoveCurrent();
    if (!it->HasNext())
      break;
    it->Next();
  }
  EXPECT_EQ(seen, order);
  EXPECT_EQ(hash.Count(), 0);
}

// Case variants that live in different buckets can meet in one chain once the
// table grows; removing the later one through the iterator must remove that
// very entry, not the first equal-comparing one in the chain.
TEST(StringHashIterator, RemoveCurrentRemovesThatEntryEvenBesideACaseVariant) {
  // Empty tables used just for BucketIndex, at the capacities before and after the first growth.
  tHashTable probe10(10, 0.75), probe21(21, 0.75);
  std::string lower, upper;
  // Tries the 3^5 = 243 five-letter words over a, b, c with each non-empty choice of capitals.
  // Word 5 has the base-3 digits 2, 1, 0, 0, 0, lowest first, so it is "cbaaa", and mask 1 turns
  // it into "Cbaaa".
  for (int word = 0; word < 243 && lower.empty(); ++word)
    for (int mask = 1; mask < 32 && lower.empty(); ++mask) {
      std::string l, u;
      for (int i = 0, w = word; i < 5; ++i, w /= 3) {
        l += static_cast<char>('a' + w % 3);
        u += static_cast<char>((mask >> i & 1) ? 'A' + w % 3 : 'a' + w % 3);
      }
      const auto hl = tString::StringHash(l), hu = tString::StringHash(u);
      // Different buckets at 10 let both spellings in as separate keys; one bucket at 21 brings
      // them together after growth.
      if (probe10.BucketIndex(hl) != probe10.BucketIndex(hu) &&
          probe21.BucketIndex(hl) == probe21.BucketIndex(hu)) {
        lower = l;
        upper = u;
      }
    }
  ASSERT_FALSE(lower.empty());
  tStringHash hash(false, 10);
  EXPECT_TRUE(hash.Put(lower, nullptr));
  EXPECT_TRUE(hash.Put(upper, nullptr));
  // Growth comes with the tenth name, so after the two words this adds '0' to '7'.
  for (char c = '0'; hash.Table().Capacity() == 10; ++c)
    hash.Put(std::string(1, c), nullptr);
  const Names order = IterationOrder(hash);
  std::size_t first = 0;
  while (order[first] != lower && order[first] != upper)
    ++first;
  const std::string second = order[first] == lower ? upper : lower;
  ASSERT_EQ(order[first + 1], second);  // the two now share a chain

  auto it = hash.GetIterator();
  while (static_cast<const tString*>(it->CurrentKey())->Text() != second)
    it->Next();
  it->RemoveCurrent();
  Names expected = order;
  // Only the later of the pair may go; a removal by comparison would take the one at index first
  // instead.
  expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(first) + 1);
  EXPECT_EQ(IterationOrder(hash), expected);
}

// The string hash looks names up without making key objects; it must behave
// exactly like the plain table holding the keys its factory makes.
TEST(StringHashEquivalence, MatchesThePlainTableOnARandomWorkload) {
  for (bool caseSensitive : {false, true}) {
    std::mt19937 rng(20240611u + caseSensitive);
    // Paired upper and lower case letters and names of 1 to 6 characters make repeats and case
    // variants likely. The - 1 below keeps the closing NUL out of the draw.
    const char alphabet[] = "CcNnOoSs-=#()0123";
    auto randomName = [&] {
      std::string s;
      const int len = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < len; ++i)
        s += alphabet[rng() % (sizeof(alphabet) - 1)];
      return s;
    };
    auto makeKey = [&](const std::string& s) -> std::unique_ptr<tComparable> {
      if (caseSensitive)
        return std::make_unique<tString>(s);
      return std::make_unique<tStringNoCase>(s);
    };
    tStringHash hash(caseSensitive, 10);
    tHashTable plain(10, 0.75);
    for (int step = 0; step < 6000; ++step) {
      const std::string name = randomName();
      auto key = makeKey(name);
      // Of 8 outcomes 2 remove, 1 looks up and 5 put, so the tables grow on balance while removals
      // open gaps.
      switch (rng() % 8) {
        case 0:
        case 1: {
          auto hv = hash.Remove(name);
          auto pv = plain.Remove(*key);
          // The values put are never null, so a null result means the name was absent.
          ASSERT_EQ(hv == nullptr, pv == nullptr) << name;
          break;
        }
        case 2:
          ASSERT_EQ(hash.ContainsKey(name), plain.ContainsKey(*key)) << name;
          break;
        default: {
          auto v = std::make_shared<tInteger>(step);
          ASSERT_EQ(hash.Put(name, v), plain.Put(std::move(key), v)) << name;
        }
      }
      ASSERT_EQ(hash.Count(), plain.Count());
      ASSERT_EQ(hash.Table().ModCount(), plain.ModCount());
    }
    Names plainOrder;
    auto it = plain.GetIterator();
    for (const tComparable* k = it->CurrentKey(); k != nullptr;) {
      plainOrder.push_back(static_cast<const tString*>(k)->Text());
      if (!it->HasNext())
        break;
      it->Next();
      k = it->CurrentKey();
    }
    EXPECT_EQ(IterationOrder(hash), plainOrder);
    EXPECT_EQ(ForEachOrder(hash), plainOrder);
  }
}

// A true result from each Put shows that no name was taken for another across the growths. Sorting
// makes equal names neighbours, so n visits without an equal pair mean each name was visited once.
TEST(StringHashScale, ManyNamesAreEachStoredAndVisitedOnce) {
  tStringHash hash(false, 10);
  const int n = 50000;
  for (int i = 0; i < n; ++i)
    ASSERT_TRUE(hash.Put("C" + std::to_string(i) + "-N", nullptr));
  EXPECT_EQ(hash.Count(), n);
  for (int i = 0; i < n; i += 97)
    EXPECT_TRUE(hash.ContainsKey("C" + std::to_string(i) + "-N"));
  Names order = IterationOrder(hash);
  ASSERT_EQ(order.size(), static_cast<std::size_t>(n));
  std::sort(order.begin(), order.end());
  EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
}

}  // namespace
}  // namespace korvane
