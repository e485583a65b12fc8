// Identity-keyed maps, sets, lists and the worklist: order, growth, fail-fast iteration and
// pool hygiene.
#include "lowering/idcontainers.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "qxir/CG_Ctx.hpp"

namespace {

// Drives each container through a short life on a pool that belongs to the test. The keys are
// addresses, so what is checked is identity, never the value behind the pointer. Iteration order
// is compared as a whole, because it follows the slots the entries sit in and so shows how slots
// are reused, kept on growth and given out after clearing.
class IdContainersTest : public ::testing::Test {
protected:
    // Containers made in a test body are destroyed before this runs, while the pool is still
    // alive, so any bytes left are a leak of theirs.
    ~IdContainersTest() override { EXPECT_EQ(mempool_live_bytes(pool), 0u) << "the containers left memory in the pool"; }

    // Distinct keys: addresses of an array's elements.
    int* key(int aIndex) { return &keys[aIndex]; }

    // Works for maps and sets alike, as dereferencing either iterator gives the key.
    template <class M>
    std::vector<int*> keysInOrder(const M& aMap)
    {
        std::vector<int*> result;
        for (auto it = aMap.begin(); !it.atEnd(); it.advance()) {
            result.push_back(*it);
        }
        return result;
    }

    CG_Ctx ctx;
    // Declared after the context it is made from, and so destroyed before it.
    CG::ManagedCGPool pool{&ctx};
    int keys[200] = {};
};

// An unfilled map counts as having one bucket without owning any memory, and lookup, removal and
// clearing must all cope with that state.
TEST_F(IdContainersTest, ALookupInANeverFilledMapAllocatesNothing)
{
    CG::IdMap<int*, int*> map(pool);
    EXPECT_EQ(map.get(key(1)), nullptr);
    EXPECT_FALSE(map.contains(key(1)));
    EXPECT_FALSE(map.remove(key(1)));
    map.clear();
    EXPECT_EQ(mempool_live_bytes(pool), 0u);
    EXPECT_EQ(map.bucketCount(), 1);
}

TEST_F(IdContainersTest, TheFirstInsertionMakesThePrimeTableOfTheLevel)
{
    CG::IdMap<int*, int*> map(pool);
    EXPECT_TRUE(map.insert(key(0), key(1)));
    EXPECT_EQ(map.bucketCount(), 37);
    EXPECT_EQ(map.capacity(), 32);
    EXPECT_EQ(map.get(key(0)), key(1));
}

// Order is slot order, not insertion order: key 4 takes the place that key 2 left between 1 and 3.
TEST_F(IdContainersTest, AKeyInsertedAfterARemovalTakesTheFreedSlot)
{
    CG::IdMap<int*, int*> map(pool);
    map.insert(key(1), nullptr);
    map.insert(key(2), nullptr);
    map.insert(key(3), nullptr);
    EXPECT_TRUE(map.remove(key(2)));
    map.insert(key(4), nullptr);
    EXPECT_EQ(keysInOrder(map), (std::vector<int*>{key(1), key(4), key(3)}));
}

// Three quarters of 37 buckets is 27.75, so with 28 entries the next new key makes the table grow.
// Replacing a value must find the existing key before that check, or the growth would break the
// running iterator.
TEST_F(IdContainersTest, ReplacingAValueKeepsRunningIteratorsEvenAtTheRehashThreshold)
{
    CG::IdMap<int*, int*> map(pool);
    for (int i = 0; i < 28; ++i) {
        map.insert(key(i), key(i));
    }
    ASSERT_EQ(map.bucketCount(), 37);  // the 29th new key would rehash first
    int* old = nullptr;
    std::vector<int*> visited;
    for (auto it = map.begin(); !it.atEnd(); it.advance()) {
        visited.push_back(*it);
        EXPECT_FALSE(map.insert(*it, key(199), &old));
        EXPECT_EQ(old, *it);
    }
    EXPECT_EQ(visited.size(), 28u);
    EXPECT_EQ(map.bucketCount(), 37);
    EXPECT_EQ(map.get(key(5)), key(199));
}

TEST_F(IdContainersTest, ChangingAMapUnderAnIteratorFailsFast)
{
    CG::IdMap<int*, int*> map(pool);
    map.insert(key(1), nullptr);
    map.insert(key(2), nullptr);
    // The second round removes the key that the first one inserted, so both rounds really change
    // the map.
    for (int change = 0; change < 2; ++change) {
        auto it = map.begin();
        if (change == 0) {
            map.insert(key(3), nullptr);
        } else {
            map.remove(key(3));
        }
        try {
            it.advance();
            FAIL() << "the iterator advanced over a changed map";
        } catch (const CG::QXIR_Exception& e) {
            EXPECT_STREQ(e.what(), "Fail-fast: Map modified for MapIterator");
        }
    }
}

// The 28th key still fits the table of 37 buckets; the 29th moves everything to 67. Without
// removals the slots fill in sequence, so the order of insertion must survive this and each later
// growth.
TEST_F(IdContainersTest, RehashAtThreeQuartersOfTheBucketsKeepsTheOrderAndGrowthKeepsEveryKey)
{
    CG::IdMap<int*, int*> map(pool);
    std::vector<int*> expected;
    for (int i = 0; i < 29; ++i) {
        map.insert(key(i), key(i + 1));
        expected.push_back(key(i));
        if (i == 27) {
            EXPECT_EQ(map.bucketCount(), 37);
        }
    }
    EXPECT_EQ(map.bucketCount(), 67);
    EXPECT_EQ(map.level(), 6);
    for (int i = 29; i < 150; ++i) {
        map.insert(key(i), key(i + 1));
        expected.push_back(key(i));
    }
    EXPECT_EQ(keysInOrder(map), expected);
    EXPECT_EQ(map.size(), 150);
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(map.get(key(i)), key(i + 1));
    }
}

TEST_F(IdContainersTest, ClearingTakesTheSlotsAgainFromTheFirst)
{
    CG::IdMap<int*, int*> map(pool);
    for (int i = 0; i < 5; ++i) {
        map.insert(key(i), nullptr);
    }
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(keysInOrder(map).empty());
    map.insert(key(10), nullptr);
    map.insert(key(11), nullptr);
    EXPECT_EQ(keysInOrder(map), (std::vector<int*>{key(10), key(11)}));
    EXPECT_FALSE(map.contains(key(1)));
}

TEST_F(IdContainersTest, SetsCopyInTheirOrder)
{
    CG::IdSet<int*> set(pool);
    set.insert(key(3));
    set.insert(key(1));
    EXPECT_FALSE(set.insert(key(3)));
    set.insert(key(2));
    CG::IdSet<int*>* copy = set.copy();
    EXPECT_EQ(keysInOrder(*copy), (std::vector<int*>{key(3), key(1), key(2)}));
    // The copy itself lies in the pool, so it is destroyed by hand and its memory handed back with
    // its size. Leaving out either step would fail the check in the fixture's destructor.
    copy->~IdSet();
    mempool_recycle(pool, copy, sizeof(CG::IdSet<int*>));
}

TEST_F(IdContainersTest, AUniqueLastInFirstOutWorklistTakesAnElementOnce)
{
    CG::WorkList<int*> work(pool, true, true);
    work.push(key(1));
    work.push(key(2));
    work.push(key(1));
    EXPECT_EQ(work.count(), 2);
    EXPECT_EQ(work.pop(), key(2));
    EXPECT_EQ(work.pop(), key(1));
    // Key 2 was taken before, so it is refused even though it is no longer waiting: an element
    // enters a unique worklist once in its lifetime.
    work.push(key(2));
    EXPECT_EQ(work.pop(), nullptr);
    CG::WorkList<int*> fifo(pool, false, false);
    fifo.push(key(1));
    fifo.push(key(2));
    fifo.push(key(1));
    EXPECT_EQ(fifo.pop(), key(1));
    EXPECT_EQ(fifo.pop(), key(2));
    EXPECT_EQ(fifo.pop(), key(1));
}

// The list holds 0, 1, 2, 3 before the first removal, and positions count from zero. Popping the
// empty list meets the header cell, which is reported; the result is null and the count stays 0.
TEST_F(IdContainersTest, ListsPopFromBothEndsAndRefuseToPopTheirHeader)
{
    CG::IdLinkedList<int*> list(pool);
    list.pushBack(key(1));
    list.pushBack(key(2));
    list.pushBack(key(3));
    list.insertBefore(list.first(), key(0));
    EXPECT_EQ(list.removeAt(2), key(2));
    EXPECT_EQ(list.popFront(), key(0));
    EXPECT_EQ(list.popBack(), key(3));
    EXPECT_EQ(list.front(), key(1));
    EXPECT_EQ(list.popBack(), key(1));
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_EQ(list.popFront(), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"aCell != header()"});
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
