// Pools, assertion reports, the profiler, text buffers, arrays and name maps.
#include "IrFixture.hpp"

#include "qxir/Array.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Prof.hpp"
#include "qxir/Prop.hpp"
#include "qxir/StringBuffer.hpp"

namespace {

class SupportTest : public qxtest::IrFixture {};

TEST_F(SupportTest, PoolsCountLiveBytesAndFreeWhatIsLeft)
{
    MemPool* pool = cg_pool_create_(ctx.get());
    void* a = mempool_alloc_fast(pool, 100);
    void* b = mempool_alloc_fast(pool, 28);
    EXPECT_EQ(mempool_live_bytes(pool), 128u);
    mempool_recycle(pool, a, 100);
    EXPECT_EQ(mempool_live_bytes(pool), 28u);
    (void)b;
    cg_pool_destroy(pool);  // frees b; the sanitizer build checks nothing leaks
}

TEST_F(SupportTest, TheNthAllocationFails)
{
    CG::ManagedCGPool pool(ctx.get());
    CG::mempoolFailNthAllocation(2);
    EXPECT_NE(mempool_alloc_fast(pool, 8), nullptr);
    EXPECT_EQ(mempool_alloc_fast(pool, 8), nullptr);
    EXPECT_NE(mempool_alloc_fast(pool, 8), nullptr);
    EXPECT_EQ(mempool_live_bytes(pool), 16u);
    CG::mempoolFailNthAllocation(0);
}

TEST_F(SupportTest, AssertionRecorderModes)
{
    {
        CG::AssertionRecorder recorder;  // record and throw
        try {
            CG_ASSERT(1 + 1 == 3);
            FAIL() << "the report did not throw";
        } catch (const CG::AssertionFailure& failure) {
            EXPECT_EQ(failure.report().text, "1 + 1 == 3");
            EXPECT_EQ(failure.report().file, "tests/platform/qxir/Support_test.cpp");
        }
        ASSERT_EQ(recorder.texts(), std::vector<std::string>{"1 + 1 == 3"});
    }
    CG::AssertionRecorder outer(CG::AssertionRecorder::RECORD_AND_RETURN);
    {
        CG::AssertionRecorder inner(CG::AssertionRecorder::RECORD_AND_RETURN);
        CG_ASSERT_TEXT(false, "inner report");
        EXPECT_EQ(inner.texts(), std::vector<std::string>{"inner report"});
    }
    CG_ASSERT_TEXT(false, "outer report");
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer report"});
}

TEST_F(SupportTest, ProfileRecordsOnlyWhenEnabledAndCloseOnEveryWayOut)
{
    CG::Prof::clearRecords();
    { CG::FunctionScopeRecorder quiet(CG::Prof::ALL_PROFILES, "quiet"); }
    EXPECT_TRUE(CG::Prof::records().empty());
    CG::Prof::ALL_PROFILES.setEnabled(true);
    try {
        CG::FunctionScopeRecorder loud(CG::Prof::ALL_PROFILES, "loud");
        throw std::runtime_error("way out");
    } catch (const std::runtime_error&) {
    }
    CG::Prof::ALL_PROFILES.setEnabled(false);
    ASSERT_EQ(CG::Prof::records().size(), 2u);
    EXPECT_EQ(CG::Prof::records()[0].event, CG::Prof::Record::START);
    EXPECT_EQ(CG::Prof::records()[0].name, "loud");
    EXPECT_EQ(CG::Prof::records()[1].event, CG::Prof::Record::STOP);
    CG::Prof::clearRecords();
}

TEST_F(SupportTest, StringBufferFormatsLikePrintf)
{
    CG::StringBuffer b;
    b.reserve(64);
    b.append("rt_");
    b.appendFormat("s%d", 16);
    b.appendFormat("En%d", 10);
    b.append('_');
    b.appendFormat("B%f", 0.5);
    b.appendFormat("_NR%u", 3u);
    b.append(static_cast<const char*>(nullptr));
    EXPECT_STREQ(b.c_str(), "rt_s16En10_B0.500000_NR3");
    EXPECT_EQ(b.length(), 24u);
    b.clear();
    EXPECT_TRUE(b.empty());
}

TEST_F(SupportTest, ArraysCheckTheirIndex)
{
    CG::ManagedCGPool pool(ctx.get());
    {
        CG::Array<int> a(pool, 3);
        a.set(1, 7);
        EXPECT_EQ(a.get(1), 7);
        EXPECT_EQ(a.get(0), 0);
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        EXPECT_EQ(a.get(3), 0);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"aIndex>=0 && aIndex<fSize"});
        CG::GrowableArray<int> g(pool);
        for (int i = 0; i < 20; ++i) {
            g.append(i * i);
        }
        EXPECT_EQ(g.size(), 20);
        EXPECT_EQ(g.get(19), 361);
    }
    EXPECT_EQ(mempool_live_bytes(pool), 0u);
}

TEST_F(SupportTest, NameMapsHoldManyValuesPerNameAndDieWithTheirPool)
{
    MemPool* pool = cg_pool_create_(ctx.get());
    CG_Prop* map = cg_prop_create_1_to_n_ptr_map(ctx.get(), pool, nullptr);
    int a = 0;
    int b = 0;
    cg_prop_insert_entry(map, "f", &a);
    cg_prop_insert_entry(map, "f", &b);
    cg_prop_insert_entry(map, "g", &b);
    EXPECT_EQ(cg_prop_lookup_first(map, "f"), &a);
    EXPECT_EQ(cg_prop_lookup_all(map, "f"), (std::vector<void*>{&a, &b}));
    EXPECT_EQ(cg_prop_lookup_first(map, "h"), nullptr);
    cg_prop_insert_entry(map, "f", &a);
    std::vector<void*> seen;
    for (void* value : cg_prop_values(map, "f")) {
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<void*>{&a, &b, &a}));
    EXPECT_EQ(cg_prop_num_entries(map), 4u);
    // Removing a value takes every copy of it and keeps the others in order.
    cg_prop_remove_value(map, &a);
    EXPECT_EQ(cg_prop_lookup_first(map, "f"), &b);
    EXPECT_EQ(cg_prop_lookup_all(map, "f"), std::vector<void*>{&b});
    EXPECT_EQ(cg_prop_num_entries(map), 2u);
    cg_prop_remove_value(map, &b);
    EXPECT_TRUE(cg_prop_values(map, "f").empty());
    EXPECT_TRUE(cg_prop_values(map, "g").empty());
    cg_prop_insert_entry(map, "f", &b);
    EXPECT_EQ(cg_prop_lookup_all(map, "f"), std::vector<void*>{&b});
    cg_pool_destroy(pool);
}

}  // namespace
