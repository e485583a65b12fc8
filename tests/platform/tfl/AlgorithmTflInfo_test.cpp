// Algorithm records: defaults, the FIR field accessor, equality within and across classes,
// and pool copies that are destroyed and recycled by the caller.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/MemPool.hpp"
#include "tfl/AlgorithmTflInfo.hpp"

namespace {

using CG::AlgorithmTflInfo;
using CG::AlgorithmTflInfoFir2d;
using CG::AlgorithmTflInfoLookup;

// Checks the algorithm records with three small factories, base(), fir() and lookup(), which
// return a record behind a base pointer with its values already set. Comparing and copying go
// through the base type, so much of the checking is that the real class still counts: records of
// two classes are unequal even under one id, and a copy takes the size of its own class. The pool
// tests watch the count of live bytes, which must return to zero once a copy is given back.
std::unique_ptr<AlgorithmTflInfo> base(int aId = 0, int aRounding = 3, int aOverflow = 0)
{
    std::unique_ptr<AlgorithmTflInfo> r(new AlgorithmTflInfo());
    r->setAlgorithmIdFromInt(aId);
    r->setRoundingMode(aRounding);
    r->setOverflowMode(aOverflow);
    return r;
}

// Fields that are not given stay 0, so fir({9}) sets just the first one. The list may hold at most
// kNumFields values, as setField rejects indices beyond that.
std::unique_ptr<AlgorithmTflInfo> fir(std::vector<int32_t> aFields = {}, int aRounding = 3)
{
    std::unique_ptr<AlgorithmTflInfoFir2d> r(new AlgorithmTflInfoFir2d());
    for (size_t i = 0; i < aFields.size(); ++i) {
        r->setField(static_cast<int>(i), aFields[i]);
    }
    r->setRoundingMode(aRounding);
    // Ownership passes to a base pointer, so the record is later deleted through the base class.
    return std::unique_ptr<AlgorithmTflInfo>(r.release());
}

std::unique_ptr<AlgorithmTflInfo> lookup(int aN = 0, int aSearch = 0, int aInterp = 0, int aExtrap = 0)
{
    std::unique_ptr<AlgorithmTflInfoLookup> r(new AlgorithmTflInfoLookup());
    r->setN(aN);
    r->setIndexSearchMethod(aSearch);
    r->setInterpMethod(aInterp);
    r->setExtrapMethod(aExtrap);
    return std::unique_ptr<AlgorithmTflInfo>(r.release());
}

TEST(AlgorithmTflInfoTest, DefaultsOfEachRecord)
{
    struct Case {
        const char* name;
        std::unique_ptr<AlgorithmTflInfo> record;
        int id;
    };
    Case cases[] = {{"base", base(), 0}, {"fir2d", fir(), 24}, {"lookup", lookup(), 25}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.record->getAlgorithmID(), c.id) << c.name;
        EXPECT_EQ(c.record->getRoundingMode(), 3) << c.name;
        EXPECT_EQ(c.record->getOverflowMode(), 0) << c.name;
    }
    // base() sets the id and the modes itself, so a record it has not touched is needed to see the
    // defaults of the constructor.
    AlgorithmTflInfo plain;
    EXPECT_EQ(plain.getAlgorithmID(), 0);
    EXPECT_EQ(plain.getRoundingMode(), 3);
    EXPECT_EQ(plain.getOverflowMode(), 0);
    // The ids are pinned as plain numbers: this one must stay right before the 24 and 25 checked
    // above.
    EXPECT_EQ(static_cast<int>(CG::TflAlgorithmId::CONVCORR1D), 23);
    EXPECT_TRUE(fir()->isAlgorithm(CG::TflAlgorithmId::FIR2D));
    EXPECT_TRUE(lookup()->isAlgorithm(CG::TflAlgorithmId::LOOKUPND));
}

TEST(AlgorithmTflInfoTest, FirFieldsKeepTheirPlacesAndRejectIndicesOutside)
{
    AlgorithmTflInfoFir2d r;
    for (int i = 0; i < AlgorithmTflInfoFir2d::kNumFields; ++i) {
        EXPECT_EQ(r.field(i), 0) << i;
    }
    // Distinct values, written out of order, read back from their own places.
    const int order[] = {5, 0, 7, 2, 4, 1, 6, 3};
    for (int i : order) {
        // For i = 2 this gives -1000 * 3 - 2 = -3002, and for i = 7 it gives -8007. A write that
        // landed in a neighbour's place would show when the fields are read back.
        r.setField(i, -1000 * (i + 1) - i);
    }
    for (int i = 0; i < AlgorithmTflInfoFir2d::kNumFields; ++i) {
        EXPECT_EQ(r.field(i), -1000 * (i + 1) - i) << i;
    }
    // The largest 32-bit value must fit, and field 2 beside it must still hold its -3002.
    r.setField(3, INT32_MAX);
    EXPECT_EQ(r.field(3), INT32_MAX);
    EXPECT_EQ(r.field(2), -3002);

    // Failed assertions are recorded and the call returns, so the rejected accesses below can be
    // observed without ending the test.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    AlgorithmTflInfoFir2d before = r;
    // The nearest index on either side of the valid range.
    for (int bad : {-1, AlgorithmTflInfoFir2d::kNumFields}) {
        r.setField(bad, 99);
        EXPECT_EQ(r.field(bad), 0) << bad;
    }
    EXPECT_TRUE(r == before);
    // Two bad indices, each with one write and one read, give 4 reports.
    EXPECT_EQ(recorder.reports().size(), 4u);
}

TEST(AlgorithmTflInfoTest, EqualityComparesTheIdFirstAndOnlyFieldsBothRecordsHave)
{
    // Puts another id on a FIR record. With 25 it agrees with a lookup record in id but not in
    // class, and the two must still be unequal.
    auto firWithId = [](int aId) {
        std::unique_ptr<AlgorithmTflInfo> r = fir({1, 2, 3, 4, 5, 6, 7, 8});
        r->setAlgorithmIdFromInt(aId);
        return r;
    };
    struct Case {
        const char* name;
        // Factories are stored instead of records because the vector copies its initializer list,
        // and a struct with a unique_ptr member cannot be copied.
        std::function<std::unique_ptr<AlgorithmTflInfo>()> a;
        std::function<std::unique_ptr<AlgorithmTflInfo>()> b;
        bool equal;
    };
    // Every record is allocated at its own size, so a comparison that read a field the other
    // record lacks would read outside it (the sanitizer build reports that).
    std::vector<Case> cases = {
        {"base defaults", [] { return base(); }, [] { return base(); }, true},
        {"base rounding differs", [] { return base(0, 3); }, [] { return base(0, 1); }, false},
        {"base overflow differs", [] { return base(0, 3, 0); }, [] { return base(0, 3, 1); }, false},
        {"base id differs", [] { return base(7); }, [] { return base(8); }, false},
        {"base with the FIR id vs FIR", [] { return base(24); }, [] { return fir(); }, false},
        {"base with the lookup id vs lookup", [] { return base(25); }, [] { return lookup(); }, false},
        {"FIR vs lookup", [] { return fir(); }, [] { return lookup(); }, false},
        {"FIR with the lookup id vs lookup", [&] { return firWithId(25); }, [] { return lookup(); }, false},
        {"FIR same fields", [] { return fir({1, 2, 3, 4, 5, 6, 7, 8}); }, [] { return fir({1, 2, 3, 4, 5, 6, 7, 8}); }, true},
        {"FIR first field differs", [] { return fir({9}); }, [] { return fir({0}); }, false},
        {"FIR last field differs", [] { return fir({0, 0, 0, 0, 0, 0, 0, 1}); }, [] { return fir(); }, false},
        {"FIR rounding differs", [] { return fir({}, 3); }, [] { return fir({}, 5); }, false},
        {"lookup same fields", [] { return lookup(3, 1, 2, 1); }, [] { return lookup(3, 1, 2, 1); }, true},
        {"lookup N differs", [] { return lookup(3); }, [] { return lookup(2); }, false},
        {"lookup search differs", [] { return lookup(3, 1); }, [] { return lookup(3, 2); }, false},
        {"lookup interp differs", [] { return lookup(3, 1, 0); }, [] { return lookup(3, 1, 2); }, false},
        {"lookup extrap differs", [] { return lookup(3, 1, 2, 0); }, [] { return lookup(3, 1, 2, 1); }, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AlgorithmTflInfo> a = c.a();
        std::unique_ptr<AlgorithmTflInfo> b = c.b();
        EXPECT_EQ(*a == *b, c.equal) << c.name;
        // Swapping the operands puts the other class on the left, so a class check made from one
        // side only would show up.
        EXPECT_EQ(*b == *a, c.equal) << c.name << " (reversed)";
        EXPECT_EQ(*a != *b, !c.equal) << c.name;
    }
}

TEST(AlgorithmTflInfoTest, CopiesComeFromThePoolAndGiveEverythingBack)
{
    CG_Ctx ctx;
    CG::ManagedCGPool pool(&ctx);
    struct Case {
        const char* name;
        std::unique_ptr<AlgorithmTflInfo> record;
        size_t size;
    };
    // The values differ from the defaults, so a copy that merely constructed a new record would
    // not compare equal.
    std::unique_ptr<AlgorithmTflInfo> b = base(11, 5, 1);
    std::unique_ptr<AlgorithmTflInfo> f = fir({8, 7, 6, 5, 4, 3, 2, 1}, 6);
    f->setOverflowMode(1);
    Case cases[] = {{"base", std::move(b), sizeof(AlgorithmTflInfo)},
                    {"fir2d", std::move(f), sizeof(AlgorithmTflInfoFir2d)},
                    {"lookup", lookup(4, 2, 1, 2), sizeof(AlgorithmTflInfoLookup)}};
    for (Case& c : cases) {
        // Starting from zero ties the byte count below to this one copy, and it also catches bytes
        // left over from the case before.
        ASSERT_EQ(mempool_live_bytes(pool), 0u) << c.name;
        AlgorithmTflInfo* copy = c.record->getCopy(pool);
        ASSERT_NE(copy, nullptr) << c.name;
        // The count must match the size of the real class; a FIR record copied as its base would
        // lose its fields.
        EXPECT_EQ(mempool_live_bytes(pool), c.size) << c.name;
        const AlgorithmTflInfo& copied = *copy;
        const AlgorithmTflInfo& original = *c.record;
        EXPECT_EQ(typeid(copied), typeid(original)) << c.name;
        EXPECT_TRUE(*copy == *c.record) << c.name;
        // The copy is independent of the original.
        const int rounding = c.record->getRoundingMode();
        // The originals have rounding modes 5, 6 and 3, so 0 is a change for each of them.
        c.record->setRoundingMode(0);
        EXPECT_EQ(copy->getRoundingMode(), rounding) << c.name;
        EXPECT_FALSE(*copy == *c.record) << c.name;
        // The destructor is called by hand because recycling deals with the bytes alone. It has to
        // run first, and the bytes go back with the size they were taken at.
        copy->~AlgorithmTflInfo();
        mempool_recycle(pool, copy, c.size);
        EXPECT_EQ(mempool_live_bytes(pool), 0u) << c.name;
    }
    // destroyCopy does both steps.
    AlgorithmTflInfoLookup l;
    l.setN(2);
    AlgorithmTflInfo* copy = l.getCopy(pool);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<AlgorithmTflInfoLookup*>(copy)->getN(), 2);
    AlgorithmTflInfo::destroyCopy(pool, copy);
    EXPECT_EQ(mempool_live_bytes(pool), 0u);
}

TEST(AlgorithmTflInfoTest, ACopyThatGetsNoMemoryIsNull)
{
    CG_Ctx ctx;
    CG::ManagedCGPool pool(&ctx);
    AlgorithmTflInfoFir2d r;
    // 1 makes the next allocation fail, and 0 switches this off again so that later allocations
    // are not affected.
    CG::mempoolFailNthAllocation(1);
    AlgorithmTflInfo* copy = r.getCopy(pool);
    CG::mempoolFailNthAllocation(0);
    EXPECT_EQ(copy, nullptr);
    // A null pool also yields a null copy, with no fallback to other memory.
    EXPECT_EQ(r.getCopy(nullptr), nullptr);
    EXPECT_EQ(mempool_live_bytes(pool), 0u);
}

}  // namespace
