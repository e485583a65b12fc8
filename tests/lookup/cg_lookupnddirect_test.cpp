// Direct table selection through the entry point, run in the interpreter: the clipped strided
// offset of integer, unsigned and floating-point indices, NaN mapped to zero only where target
// and callee ask for it, a block of elements for an unindexed leading dimension, and refused
// shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Symbol.hpp"

namespace {

// The fixture builds a one-call function, lowers it and runs the result in the interpreter.
// selectFcn and args share one convention: the indices come first in dimension order and the table
// is the last input. A test that changes one must change the other.
class DirectTest : public qxtest::LoweringTest {
public:
    // f(indices..., table) -> y = select(indices..., table) of a table shaped aShape.
    CG::Fcn* selectFcn(const char* aName, const std::vector<CG::Type*>& aIndices, CG::Type* aShape, CG::Type* aOut,
                       int aDims, bool aNonFinites = true)
    {
        // The table's shape reaches the callee through the type of this global variable,
        // registered below as an internal, and again as the type of the last input. Both come from
        // aShape, so they cannot disagree.
        CG::Var* shape = ctx->newVar(ctx->intern(std::string(aName) + "Shape"), aShape, CG::Var::GLOBAL, 0, nullptr);
        CG::AlgorithmFcnInfo record(nullptr, 0, 0, 0);
        record.setNumDims(aDims);
        record.setInternals({{ctx->intern("tableTypeVar"), shape}});
        std::vector<CG::Type*> ins = aIndices;
        ins.push_back(aShape);
        // aNonFinites is the callee's half of the NaN condition; the target's half is set on the
        // context by the test.
        return callFcn(aName, qxtest::Callee::algorithm(CG::LOOKUPND_DIRECT).withRecord(record).nonFinites(aNonFinites),
                       ins, aOut);
    }
    std::vector<CG::Value> args(CG::Fcn* aFcn, const std::vector<double>& aIndices, const std::vector<double>& aTable)
    {
        std::vector<CG::Value> values;
        for (size_t i = 0; i < aIndices.size(); ++i) {
            values.push_back(interp().make(aFcn->inputType(static_cast<unsigned>(i)), aIndices[i]));
        }
        // The input after the last index is the table, so aIndices must hold exactly one value per
        // index input of aFcn.
        values.push_back(interp().makeMatrix(aFcn->inputType(static_cast<unsigned>(aIndices.size())), aTable));
        return values;
    }
    // The reference clip works on zero-based indices, so aMax is the dimension minus one: 2 for a
    // dimension of 3.
    static double clip(double aV, double aMax) { return std::min(std::max(aV, 0.0), aMax); }
};

// Element k holds 10k + 7, so the values are distinct and none is zero. A wrong offset, or a zero
// returned in place of an element, shows up in the comparison.
std::vector<double> iota(size_t aCount)
{
    std::vector<double> v(aCount);
    for (size_t i = 0; i < aCount; ++i) {
        v[i] = static_cast<double>(10 * i + 7);
    }
    return v;
}

TEST_F(DirectTest, ClippedStridedOffsetOfEveryIndexType)
{
    // A 3-by-4 table T[i + 3j]; every index value is one that both index types hold.
    struct Case {
        std::string name;
        // The types are made by a function because every case runs in its own fixture, which has
        // to supply them.
        std::function<CG::Type*(DirectTest&)> i;
        std::function<CG::Type*(DirectTest&)> j;
        // The values go below zero where the type allows it and past the last element, so both
        // ends of the clip are reached. For the unsigned index, 255 also checks signedness: read
        // as signed it would be -1 and clip to 0 instead of 3.
        std::vector<double> iValues;
        std::vector<double> jValues;
    };
    std::vector<Case> cases = {
        {"Int8AndUint8", [](DirectTest& d) { return d.integer(8); }, [](DirectTest& d) { return d.integer(8, false); },
         {-128, -3, -1, 0, 1, 2, 3, 5, 127}, {0, 1, 3, 4, 7, 255}},
        {"Int16AndInt32", [](DirectTest& d) { return d.integer(16); }, [](DirectTest& d) { return d.integer(32); },
         {-300, -1, 0, 2, 3, 4, 300}, {-70000, -1, 0, 3, 4, 70000}},
        {"DoubleAndSingle", [](DirectTest& d) { return d.dbl(); }, [](DirectTest& d) { return d.sgl(); },
         {-2, -1, 0, 1, 2, 3, 9}, {-5, 0, 1, 3, 4, 8}},
    };
    const std::vector<double> table = iota(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::FreshFixture<DirectTest> d;
        CG::Fcn* f = d.selectFcn("f", {c.i(d), c.j(d)}, d.t().staticMatrixType(d.dbl(), {3, 4}), d.dbl(), 2);
        d.lower();
        ASSERT_EQ(d.verifyAll(), "");
        EXPECT_TRUE(d.remainingCallees(d.module).empty());
        for (double i : c.iValues) {
            for (double j : c.jValues) {
                // Each index is clipped before the stride of 3 is applied. For i = 5 and j = -1
                // the offset is 2 + 3 * 0 = 2, which holds 27; clipping only the final offset, 5 -
                // 3 = 2, would agree here, but i = 5 and j = 0 would then give 5.
                double expected = table[static_cast<size_t>(clip(i, 2) + 3 * clip(j, 3))];
                EXPECT_EQ(d.interp().run(f, d.args(f, {i, j}, table))[0].toDouble(), expected) << i << ", " << j;
            }
        }
    }
}

TEST_F(DirectTest, UnsignedIndexOfAWideDimensionGetsNoUpperClip)
{
    // 299 does not fit in uint8: no index can pass the end of a dimension of 300.
    CG::Fcn* f = selectFcn("f", {integer(8, false)}, t().staticMatrixType(dbl(), {300, 1}), dbl(), 1);
    lower();
    ASSERT_EQ(verifyAll(), "");
    // The search covers the whole printed module, so a function or variable name containing "min"
    // or "max" would fail it too. An unsigned index needs no lower clip either.
    std::string text = CG::Printer::print(module);
    EXPECT_EQ(text.find("min"), std::string::npos) << text;
    EXPECT_EQ(text.find("max"), std::string::npos) << text;
    std::vector<double> table = iota(300);
    EXPECT_EQ(interp().run(f, args(f, {255}, table))[0].toDouble(), table[255]);
}

TEST_F(DirectTest, NanIsZeroOnlyWhereTargetAndCalleeAskForIt)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (bool mapped : {false, true}) {
        for (bool callee : {false, true}) {
            SCOPED_TRACE(std::string(mapped ? "mapped" : "not mapped") + (callee ? ", callee" : ""));
            qxtest::FreshFixture<DirectTest> d;
            // The flag is set before lowering, on this fixture's own context, so it does not carry
            // over into the next combination.
            d.ctx->target().mapNan2IntZero = mapped;
            CG::Fcn* f = d.selectFcn("f", {d.dbl()}, d.t().staticMatrixType(d.dbl(), {5, 1}), d.dbl(), 1, callee);
            d.lower();
            ASSERT_EQ(d.verifyAll(), "");
            // Guarded, NaN selects element 0; unguarded, the NaN reaches the clip and the cast.
            if (mapped && callee) {
                EXPECT_EQ(d.interp().run(f, d.args(f, {nan}, iota(5)))[0].toDouble(), 7.0);
            }
            // A finite index gives the same element in all four combinations: 10 * 3 + 7 = 37.
            EXPECT_EQ(d.interp().run(f, d.args(f, {3}, iota(5)))[0].toDouble(), 37.0);
        }
    }
}

TEST_F(DirectTest, UnindexedLeadingDimensionSelectsABlock)
{
    // N = 2, the index j picks a column of 3: y = T[3j .. 3j+2].
    CG::Fcn* f = selectFcn("f", {integer(16)}, t().staticMatrixType(dbl(), {3, 4}), t().staticMatrixType(dbl(), {3, 1}),
                           2);
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<double> table = iota(12);
    for (double j : {-1.0, 0.0, 2.0, 3.0, 9.0}) {
        std::vector<CG::Value> y = interp().run(f, args(f, {j}, table))[0].elements();
        // This must stop the test on failure, because the loop below reads three elements.
        ASSERT_EQ(y.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(y[k].toDouble(), table[static_cast<size_t>(3 * clip(j, 3)) + k]) << j;
        }
    }
}

TEST_F(DirectTest, RefusedShapes)
{
    // The types stored here come from the outer fixture and serve only as a description: the loop
    // uses the number of indices and whether out is a matrix, then builds matching types in the
    // case's own fixture.
    struct Case {
        std::string name;
        std::vector<CG::Type*> indices;
        CG::Type* out;
        int dims;
        std::string report;
    };
    std::vector<Case> cases = {
        {"MoreIndicesThanDimensions", {integer(16), integer(16), integer(16)}, dbl(), 2,
         "lookupnddirect: a direct selection has at most one index input per table dimension"},
        {"ThirtyOneDimensions", {integer(16)}, dbl(), 31, "lookupnddirect: a direct selection has 1 to 30 table dimensions"},
        {"BlockWithEveryDimensionIndexed", {integer(16), integer(16)}, t().staticMatrixType(dbl(), {3, 1}), 2,
         "mSignalWidth==1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::FreshFixture<DirectTest> d;
        std::vector<CG::Type*> indices;
        for (size_t k = 0; k < c.indices.size(); ++k) {
            // Every index becomes a signed 16-bit integer whatever the case lists, so a case that
            // depends on another index type needs a change here.
            indices.push_back(d.integer(16));
        }
        CG::Type* out = CG::MatrixType::isa(c.out) ? d.t().staticMatrixType(d.dbl(), {3, 1}) : d.dbl();
        // The table type stays 3-by-4 in every case; only the dimension count in the record
        // varies, even for 31.
        d.selectFcn("f", indices, d.t().staticMatrixType(d.dbl(), {3, 4}), out, c.dims);
        d.expectRefused(CG::AssertionRecorder::RECORD_AND_RETURN, c.report);
    }
}

}  // namespace
