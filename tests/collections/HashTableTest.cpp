/*
 * Tests the chained hash table and its iterator through exact numbers: capacities, thresholds,
 * bucket positions and the modification count. Most expectations rest on two facts, that a
 * non-negative tInteger hashes to its value plus one and that the bucket is the hash's magnitude
 * modulo the capacity. Keys are therefore picked to share a bucket or to sit in a known one. Other
 * tests cover who owns keys and values, the refusal of bad arguments, and entries made by a
 * factory. The iterator tests come last and depend on the same bucket order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "collections/tHashTable.h"
#include "collections/tHashTableIterator.h"
#include "collections/tInteger.h"
#include "collections/tString.h"

namespace korvane {
namespace {

// Makes a fresh key for the table to own. Lookups below use a separate tInteger of equal value, so
// they match by value and not by address.
std::unique_ptr<tComparable> Int(std::int32_t v) {
  return std::make_unique<tInteger>(v);
}

// Each growth takes the capacity to twice its size plus one, 10 to 21 to 43, and the threshold
// follows as 0.75 of it, rounded. An insertion grows the table when the count already exceeds the
// threshold: key 10 finds nine entries against a threshold of 8.
TEST(HashTableGrowth, FollowsTheCapacityTableOfATenBucketStringHash) {
  // Capacity, threshold, and the number of the key whose insertion grows it.
  const struct {
    std::int32_t capacity, threshold, growsAtKey;
  } rows[] = {{10, 8, 10},        {21, 16, 18},       {43, 32, 34},       {87, 65, 67},
              {175, 131, 133},    {351, 263, 265},    {703, 527, 529},    {1407, 1055, 1057},
              {2815, 2111, 2113}, {5631, 4223, 4225}, {11263, 8447, 8449}};
  tHashTable table(10, 0.75);
  std::size_t row = 0;
  std::int32_t rehashes = 0;
  // The last key is the one that triggers the last row's growth, so row reaches the end of the
  // table just as the loop stops.
  for (std::int32_t key = 1; key <= 8449; ++key) {
    ASSERT_EQ(table.Capacity(), rows[row].capacity) << "before key " << key;
    ASSERT_EQ(table.Threshold(), rows[row].threshold) << "before key " << key;
    ASSERT_TRUE(table.Put(Int(key), nullptr));
    if (table.Capacity() != rows[row].capacity) {
      EXPECT_EQ(key, rows[row].growsAtKey);
      ++row;
      ++rehashes;
    }
  }
  EXPECT_EQ(row, std::size(rows));
  // 2 * 11263 + 1.
  EXPECT_EQ(table.Capacity(), 22527);
  // One step per new key and one per growth.
  EXPECT_EQ(table.ModCount(), 8449 + rehashes);
}

// The 0.5 case tells this rule from rounding halves up; 7.5 and 1.5 would become 8 and 2 either
// way. The factors are exact in binary, so the halves are exact too.
TEST(HashTableGrowth, ThresholdRoundsHalfToEven) {
  EXPECT_EQ(tHashTable(10, 0.75).Threshold(), 8);  // 7.5 -> 8
  EXPECT_EQ(tHashTable(2, 0.25).Threshold(), 0);   // 0.5 -> 0
  EXPECT_EQ(tHashTable(6, 0.25).Threshold(), 2);   // 1.5 -> 2
  EXPECT_EQ(tHashTable(1, 0.75).Threshold(), 1);
}

// The magnitude of INT_MIN does not fit in 32 signed bits, so it has to be taken in a wider or
// unsigned type; otherwise the index could come out negative.
TEST(HashTableBuckets, MagnitudeOfTheHashModuloCapacity) {
  tHashTable table(10, 0.75);
  EXPECT_EQ(table.BucketIndex(65), 5);
  EXPECT_EQ(table.BucketIndex(-3), 3);
  EXPECT_EQ(table.BucketIndex(INT_MIN), 8);  // 2147483648 mod 10
  EXPECT_EQ(table.BucketIndex(1748525846), 6);
  // tInteger(INT_MAX) hashes to INT_MIN and must land in that bucket.
  table.Put(Int(INT_MAX), nullptr);
  EXPECT_NE(table.BucketHead(8), nullptr);
  EXPECT_TRUE(table.ContainsKey(tInteger(INT_MAX)));
}

TEST(HashTablePut, EqualKeyKeepsTheStoredKeyObjectAndReplacesTheValue) {
  tHashTable table(10, 0.75);
  auto first = std::make_shared<tInteger>(100);
  auto second = std::make_shared<tInteger>(200);
  EXPECT_TRUE(table.Add(Int(5), first));
  // A new iterator already stands on the first entry. The pointer outlives the temporary iterator
  // because the table owns the key.
  const tComparable* storedKey = table.GetIterator()->CurrentKey();
  const std::int32_t mods = table.ModCount();
  EXPECT_FALSE(table.Put(Int(5), second));
  EXPECT_EQ(table.GetIterator()->CurrentKey(), storedKey);
  EXPECT_EQ(table.Get(tInteger(5)), second);
  EXPECT_EQ(table.Count(), 1);
  // Replacing a value is not counted as a modification; new keys, growth, removal and clearing
  // are.
  EXPECT_EQ(table.ModCount(), mods);
  EXPECT_EQ(table.Get(tInteger(6)), nullptr);
}

TEST(HashTablePut, KeysOfOtherClassesNeverMatch) {
  tHashTable table(10, 0.75);
  // tInteger(64) and tString("A") both hash to 65: same bucket, no match, no error.
  EXPECT_TRUE(table.Put(Int(64), nullptr));
  EXPECT_TRUE(table.Put(std::make_unique<tString>("A"), nullptr));
  EXPECT_EQ(table.Count(), 2);
  EXPECT_TRUE(table.ContainsKey(tString("A")));
  // "@" is the character with code 64, so it hashes to 64 and belongs in bucket 4, which is empty.
  EXPECT_FALSE(table.ContainsKey(tString("@")));
}

TEST(HashTableRemove, PresentKeyGivesItsValueAbsentKeyChangesNothing) {
  tHashTable table(10, 0.75);
  auto value = std::make_shared<tInteger>(1);
  table.Put(Int(4), value);
  table.Put(Int(14), nullptr);  // hash 15: same bucket as 4 (hash 5)
  const std::int32_t mods = table.ModCount();
  // Key 24 hashes to 25 and also falls in bucket 5, so the search has to walk the whole chain
  // before it gives up.
  EXPECT_EQ(table.Remove(tInteger(24)), nullptr);
  EXPECT_EQ(table.ModCount(), mods);
  // Newer entries stand at the head of a chain, so 4 is behind 14 and is unlinked from the end.
  EXPECT_EQ(table.Remove(tInteger(4)), value);
  EXPECT_EQ(table.ModCount(), mods + 1);
  EXPECT_FALSE(table.ContainsKey(tInteger(4)));
  EXPECT_TRUE(table.ContainsKey(tInteger(14)));
  EXPECT_EQ(table.Count(), 1);
}

TEST(HashTableValues, ContainsValueComparesValuesAsKeys) {
  tHashTable table(10, 0.75);
  table.Put(Int(1), std::make_shared<tInteger>(5));
  table.Put(Int(2), std::make_shared<tObject>());  // not comparable: never matches
  tInteger five(5), six(6);
  tString text("5");
  // The match is by class and value, not by address: a different tInteger holding 5 is found, the
  // text "5" is not.
  EXPECT_TRUE(table.ContainsValue(&five));
  EXPECT_FALSE(table.ContainsValue(&six));
  EXPECT_FALSE(table.ContainsValue(&text));
  EXPECT_FALSE(table.ContainsValue(nullptr));
  table.Put(Int(3), nullptr);
  EXPECT_TRUE(table.ContainsValue(nullptr));
}

TEST(HashTableValues, ClearingDropsTheTablesReferencesOnly) {
  std::weak_ptr<tObject> onlyInTable;
  auto kept = std::make_shared<tInteger>(2);
  {
    tHashTable table(10, 0.75);
    auto v = std::make_shared<tInteger>(1);
    onlyInTable = v;
    // Moving the pointer in leaves the table as the sole owner, so the weak pointer can show when
    // the value is released.
    table.Put(Int(1), std::move(v));
    table.Put(Int(2), kept);
    table.Put(Int(3), kept);  // one value under two keys
    const std::int32_t mods = table.ModCount();
    table.ClearAndFreeValues();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Capacity(), 10);
    // Clearing counts as one step, however many entries it drops, and the capacity stays as it
    // was.
    EXPECT_EQ(table.ModCount(), mods + 1);
    EXPECT_TRUE(onlyInTable.expired());
    EXPECT_EQ(kept.use_count(), 1);
    // Gives the destructor a reference to release, which the check after the block looks for.
    table.Put(Int(4), kept);
  }
  EXPECT_EQ(kept.use_count(), 1);  // the destroyed table let go of it
}

TEST(HashTableErrors, BadSizesAndMissingKeysAreRefused) {
  EXPECT_THROW(tHashTable(0, 0.75), std::invalid_argument);
  EXPECT_THROW(tHashTable(-5, 0.75), std::invalid_argument);
  EXPECT_THROW(tHashTable(10, 0.0), std::invalid_argument);
  tHashTable table(10, 0.75);
  // The null key is refused before anything changes, as the two zero counts show.
  EXPECT_THROW(table.Put(nullptr, nullptr), std::invalid_argument);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.ModCount(), 0);
}

// A factory decides the class of the entries the table makes.
class tTaggedEntry : public tHashEntry {
 public:
  static constexpr tClassInfo Class{"tTaggedEntry", &tHashEntry::Class};
  // Without this override an entry would report the class it inherits from tHashEntry.
  const tClassInfo& ClassType() const override { return Class; }
  using tHashEntry::tHashEntry;
};

class tTaggedFactory : public tHashEntryFactory {
 public:
  const tClassInfo& EntryClass() const override { return tTaggedEntry::Class; }
  // The entry takes over the key and a share in the value, and its class must agree with what
  // EntryClass reports.
  std::unique_ptr<tHashEntry> CreateEntry(std::unique_ptr<tComparable> Key,
                                          std::shared_ptr<tObject> Value) const override {
    return std::make_unique<tTaggedEntry>(std::move(Key), std::move(Value));
  }
};

TEST(HashTableFactory, EntriesComeFromTheGivenFactory) {
  tHashTable table(3, 0.75, std::make_unique<tTaggedFactory>());
  table.Put(Int(1), nullptr);
  // Int(1) hashes to 2, and 2 modulo 3 is bucket 2.
  EXPECT_STREQ(table.BucketHead(table.BucketIndex(2))->ClassName(), "tTaggedEntry");
  EXPECT_STREQ(tHashTable(3, 0.75).Factory().EntryClass().Name, "tHashEntry");
}

// Five entries stay below the threshold of 8, so no growth moves them. Bucket 5 received 4, 14 and
// 24 in that order and is read back in reverse.
TEST(HashTableIterator, VisitsBucketsInOrderAndChainsHeadFirst) {
  tHashTable table(10, 0.75);
  for (std::int32_t v : {4, 14, 0, 9, 24})
    table.Put(Int(v), nullptr);
  // Hashes 5, 15, 1, 10, 25 -> buckets 5, 5, 1, 0, 5.
  std::vector<std::int32_t> seen;
  auto it = table.GetIterator();
  EXPECT_EQ(it->Position(), 0);
  while (it->IsEntryValid()) {
    seen.push_back(static_cast<const tInteger*>(it->CurrentKey())->Value);
    // Stopping before Next leaves the iterator on the last entry, so its position is 4 for five
    // entries.
    if (!it->HasNext())
      break;
    it->Next();
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{9, 0, 24, 14, 4}));
  EXPECT_EQ(it->Position(), 4);
  it->Next();  // past the end: stands on nothing
  EXPECT_EQ(it->CurrentKey(), nullptr);
  EXPECT_FALSE(it->IsEntryValid());
  EXPECT_FALSE(it->HasNext());
}

// Keys 1, 2 and 3 fall in buckets 2, 3 and 4, so two steps reach the last one. After the removal
// the iterator stands on nothing, and a further Next must leave it there.
TEST(HashTableIterator, RemoveCurrentOnTheLastEntryEndsTheWalk) {
  tHashTable table(10, 0.75);
  for (std::int32_t v : {1, 2, 3})
    table.Put(Int(v), nullptr);
  auto it = table.GetIterator();
  it->Next();
  it->Next();
  EXPECT_EQ(static_cast<const tInteger*>(it->CurrentKey())->Value, 3);
  it->RemoveCurrent();
  EXPECT_FALSE(it->HasNext());
  EXPECT_EQ(it->CurrentKey(), nullptr);
  it->Next();
  EXPECT_EQ(it->CurrentKey(), nullptr);
  EXPECT_FALSE(it->IsEntryValid());
  EXPECT_EQ(table.Count(), 2);
}

}  // namespace
}  // namespace korvane
