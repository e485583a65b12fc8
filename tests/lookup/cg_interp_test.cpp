// The interpolation lowerer: interpolated values of the lowered calls against the multilinear
// definition (1 to 6 dimensions, selection dimensions, complex tables, flat and nearest forms,
// clipping), fixed-point steps against the stored-integer formula, and the utility functions'
// names, comments and reuse.
#include <random>
#include <string>
#include <vector>

#include "InterpFixture.hpp"
#include "lookup/bitpacker.hpp"
#include "services/SharedUtilityInterface.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Printer.hpp"

namespace {

using qxtest::InterpSpec;
using qxtest::multilinear;

// Lowers one interpolation call, runs the result in the interpreter and compares it with
// multilinear, which works on the plain table and knows nothing of the lowered code.
class InterpValueTest : public qxtest::InterpTest {
protected:
    // Every (index, fraction) of the grid: indices 0 to the last breakpoint (classic: the one
    // before), fractions from aFractions; non-classic indexing at the last breakpoint reads
    // the breakpoint's value, whatever the fraction.
    void expectGrid(CG::Fcn* aFcn, const InterpSpec& aSpec, const std::vector<double>& aTable,
                    const std::vector<double>& aFractions, double aTolerance = 0)
    {
        // Counts interpolated and selection dimensions together. The interpolated ones come first,
        // so d < numFractions tells them apart.
        const uint32_t nD = static_cast<uint32_t>(aSpec.points.size());
        std::vector<uint32_t> k(nD, 0);
        std::vector<uint32_t> fi(aSpec.numFractions, 0);
        // Exclusive bound of an index. A classic interpolated dimension of 5 points has 4
        // intervals, so its index stops at 3; a selection dimension uses all its points. For
        // points {5, 3} with one fraction the bounds are 4 and 3.
        auto limit = [&](uint32_t d) { return aSpec.points[d] - ((aSpec.classic && d < aSpec.numFractions) ? 1 : 0); };
        for (;;) {
            std::vector<double> index(k.begin(), k.end());
            std::vector<double> fraction;
            std::vector<double> effective;
            for (uint32_t d = 0; d < aSpec.numFractions; ++d) {
                fraction.push_back(aFractions[fi[d]]);
                // Only the reference gets the zeroed fraction; the lowered function is run with
                // the original one. A lowering that read past the last breakpoint, or used the
                // fraction there, would give another value.
                effective.push_back(!aSpec.classic && k[d] == aSpec.points[d] - 1 ? 0 : aFractions[fi[d]]);
            }
            double expected = multilinear(aTable, aSpec.points, aSpec.numFractions, k, effective);
            double actual = run(aFcn, aSpec, aTable, index, fraction).toDouble();
            // With the default tolerance of 0 this asks for equal values, so callers choose tables
            // and fractions whose products and sums are exact in double.
            EXPECT_NEAR(actual, expected, aTolerance) << "k0=" << k[0] << " f0=" << fraction[0];
            // Next grid point: fractions fastest, then indices.
            uint32_t d = 0;
            // Works like an odometer: a digit that still has room is advanced and ends the loop, a
            // full one goes back to 0 and carries into the next. aFractions must not be empty.
            for (; d < aSpec.numFractions; ++d) {
                if (++fi[d] < aFractions.size()) {
                    break;
                }
                fi[d] = 0;
            }
            // A fraction digit moved without a carry, so the indices stay as they are for the next
            // point.
            if (d < aSpec.numFractions) {
                continue;
            }
            for (d = 0; d < nD; ++d) {
                if (++k[d] < limit(d)) {
                    break;
                }
                k[d] = 0;
            }
            // Each index has wrapped back to 0, so the whole grid has been visited.
            if (d == nD) {
                return;
            }
        }
    }

    // Lowers the whole module, not just the new function. The checks are EXPECTs, so a function
    // with a failed check is still returned and the caller goes on to run it.
    CG::Fcn* lowered(const InterpSpec& aSpec)
    {
        CG::Fcn* fcn = interpFcn("f", aSpec);
        lower();
        EXPECT_EQ(verifyAll(), "");
        EXPECT_TRUE(remainingCallees(module).empty());
        return fcn;
    }
};

// The inlined flag decides where the code ends up: in the caller itself or in a utility function
// that the caller calls.
struct OneDCase {
    std::string name;
    bool classic;
    bool inlined;
};

void PrintTo(const OneDCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class OneDTest : public InterpValueTest, public ::testing::WithParamInterface<OneDCase> {};

TEST_P(OneDTest, InterpolatesEveryIndexAndFraction)
{
    InterpSpec spec;
    spec.points = {5};
    spec.classic = GetParam().classic;
    spec.inlineRequest = GetParam().inlined;
    CG::Fcn* fcn = lowered(spec);
    // The steps 10, 20, 40 and 80 all differ, so a value taken from the wrong interval shows.
    // Index 2 with fraction 0.25 gives 40 + 0.25 * 40 = 50.
    expectGrid(fcn, spec, {10, 20, 40, 80, 160}, {0, 0.25, 0.5, 1});
    // An inlined call must leave no utility function behind; otherwise there is exactly one.
    EXPECT_EQ(utilityFcns("intrp").size(), GetParam().inlined ? 0U : 1U);
}

INSTANTIATE_TEST_SUITE_P(Interp, OneDTest,
                         ::testing::Values(OneDCase{"Classic", true, false}, OneDCase{"NonClassic", false, false},
                                           OneDCase{"ClassicInline", true, true}),
                         [](const ::testing::TestParamInfo<OneDCase>& aInfo) { return aInfo.param.name; });

TEST_F(InterpValueTest, TwoDColumnMajorTable)
{
    for (bool classic : {true, false}) {
        SCOPED_TRACE(classic ? "classic" : "non-classic");
        InterpSpec spec;
        spec.points = {3, 4};
        spec.numFractions = 2;
        spec.classic = classic;
        CG::Fcn* fcn = lowered(spec);
        // Element (k0, k1) is at k0 + 3 * k1, so (1, 2) is element 7, which is 128. The entries
        // are distinct powers of two, so a wrong stride or neighbour changes the result, and the
        // sums stay exact.
        std::vector<double> table = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
        expectGrid(fcn, spec, table, {0, 0.25, 0.5, 1});
    }
}

TEST_F(InterpValueTest, ThreeDMultilinearTableIsExact)
{
    InterpSpec spec;
    spec.points = {3, 2, 4};
    spec.numFractions = 3;
    std::vector<double> table;
    // Linear in each variable when the other two are held, although it has products of them.
    // Multilinear interpolation therefore gives the function itself between the grid points, not
    // an approximation.
    auto value = [](double x, double y, double z) { return 1 + 2 * x + 3 * y + 5 * z + x * y * z - 0.5 * x * z; };
    // x runs fastest, which gives the column-major order of the table: element x + 3 * (y + 2 *
    // z).
    for (int z = 0; z < 4; ++z) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                table.push_back(value(x, y, z));
            }
        }
    }
    CG::Fcn* fcn = lowered(spec);
    for (double fx : {0.0, 0.25, 0.75}) {
        for (double fz : {0.5, 1.0}) {
            double actual = run(fcn, spec, table, {1, 0, 2}, {fx, 0.375, fz}).toDouble();
            // Fractions and coefficients are sums of powers of two, so equality holds without a
            // tolerance. For fx = 0.25 and fz = 0.5 the point is (1.25, 0.375, 2.5) and the value
            // 16.734375.
            EXPECT_EQ(actual, value(1 + fx, 0.375, 2 + fz));
        }
    }
}

TEST_F(InterpValueTest, SixDimensionsSplitIntoFiveDimensionalFunctions)
{
    for (bool vq : {false, true}) {
        for (bool classic : {true, false}) {
            SCOPED_TRACE(std::string(vq ? "vq " : "") + (classic ? "classic" : "non-classic"));
            // Starts each round without the functions of the round before; otherwise the counts of
            // utility functions below would add up over the four rounds.
            freshScopes();
            InterpSpec spec;
            spec.points = {3, 2, 3, 2, 2, 3};
            spec.numFractions = 6;
            spec.classic = classic;
            CG::Fcn* fcn = interpFcn("f", spec);
            qxtest::EntryFlags flags;
            flags.lower4BXVQ = vq;
            lower(flags);
            ASSERT_EQ(verifyAll(), "");
            std::vector<CG::Fcn*> six = utilityFcns("intrp6d");
            std::vector<CG::Fcn*> five = utilityFcns("intrp5d");
            // Asserts, since the flag checks read element 0 of both lists.
            ASSERT_EQ(six.size(), 1U);
            ASSERT_EQ(five.size(), 1U);
            // Flag 8 follows the lower4BXVQ option on the six-dimensional function and stays clear
            // on the five-dimensional one in both settings.
            EXPECT_EQ(six[0]->testFlags(8), vq);
            EXPECT_FALSE(five[0]->testFlags(8));
            // The fixed seed makes a failing sample repeatable.
            std::mt19937 random(6);
            std::uniform_real_distribution<double> value(-10, 10);
            std::vector<double> table(qxtest::tableSize(spec.points));
            for (double& v : table) {
                v = value(random);
            }
            for (int sample = 0; sample < 40; ++sample) {
                std::vector<uint32_t> k;
                std::vector<double> f;
                std::vector<double> effective;
                for (uint32_t d = 0; d < 6; ++d) {
                    // Last index that may be drawn. For 3 points it is 1 under classic indexing
                    // and 2 otherwise, where index 2 is the last breakpoint itself.
                    uint32_t last = spec.points[d] - (classic ? 2 : 1);
                    k.push_back(static_cast<uint32_t>(random() % (last + 1)));
                    // Eighths from 0 to 1, both ends included: random() % 9 gives 0 to 8, scaled
                    // by 2^-3.
                    f.push_back(std::ldexp(static_cast<double>(random() % 9), -3));
                    effective.push_back(!classic && k[d] == spec.points[d] - 1 ? 0 : f[d]);
                }
                double expected = multilinear(table, spec.points, 6, k, effective);
                double actual = run(fcn, spec, table, std::vector<double>(k.begin(), k.end()), f).toDouble();
                // The table values are arbitrary doubles, so the order of the additions may change
                // the last digits; hence a tolerance here and none in the tests with exact tables.
                EXPECT_NEAR(actual, expected, 1e-12);
            }
        }
    }
}

TEST_F(InterpValueTest, SelectionDimensionPicksTheSubTable)
{
    for (bool inlined : {true, false}) {
        SCOPED_TRACE(inlined ? "inline" : "utility");
        freshScopes();
        InterpSpec spec;
        spec.points = {5, 3};
        spec.numFractions = 1;
        spec.inlineRequest = inlined;
        CG::Fcn* fcn = lowered(spec);
        std::vector<double> table;
        for (int i = 0; i < 15; ++i) {
            // Sub-table s starts at element 5 * s. Squares have a different step at each position,
            // so a wrong start cannot go unnoticed: index 3 in sub-table 2 lies between 13 * 13 =
            // 169 and 14 * 14 = 196.
            table.push_back(i * i);
        }
        expectGrid(fcn, spec, table, {0, 0.25, 0.5, 1});
    }
}

// Two interpolated dimensions take one stride from a scalar dimension-size input; the
// selection dimension's stride comes from the constants.
TEST_F(InterpValueTest, SelectionWithScalarDimensionSize)
{
    InterpSpec spec;
    spec.points = {3, 4, 2};
    spec.numFractions = 2;
    // The default path takes the strides from dimension-size values; this one switches it off.
    // Along the three dimensions of {3, 4, 2} the strides are 1, 3 and 12.
    spec.useDimsizesValue = false;
    CG::Fcn* fcn = lowered(spec);
    std::vector<double> table;
    for (int i = 0; i < 24; ++i) {
        // Multiples of 0.5, so the grid is compared exactly. The step between neighbours changes
        // with i, which makes a wrong stride visible.
        table.push_back(3 * i - 0.5 * i * i);
    }
    expectGrid(fcn, spec, table, {0, 0.5, 1});
}

// T and Y alike with an intermediate of another slope: the final cast keeps the call's
// saturation instead of asking the range test, which compares Y with I.
TEST_F(InterpValueTest, RangeTestOnlyForOutputAlikeIntermediate)
{
    InterpSpec spec;
    spec.points = {3};
    spec.table = fix(true, 16, 4);
    spec.output = fix(true, 16, 4);
    spec.fraction = fix(false, 16, 15);
    spec.difference = fix(true, 32, 4);
    // The factor 0.75 gives the intermediate a slope that is no power of two, unlike the table and
    // the output, so it is not alike to Y even though T and Y are alike.
    spec.intermediate = t().fixptType(true, 32, 0.75, -4, 0.0);
    spec.interDiff = fix(true, 32, 4);
    spec.overflow = 1;
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    interpFcn("f", spec);
    lower();
    // This is the point of the test: the range test asserts on types that do not match, so an
    // empty list shows that it was not asked. No value is run.
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_EQ(verifyAll(), "");
    EXPECT_TRUE(remainingCallees(module).empty());
}

TEST_F(InterpValueTest, ComplexTable)
{
    InterpSpec spec;
    spec.points = {3, 2};
    spec.numFractions = 2;
    spec.complexTable = true;
    CG::Fcn* fcn = interpFcn("f", spec);
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<double> re = {1, 2, 4, 8, 16, 32};
    std::vector<double> im = {-3, 5, 7, 11, -13, 17};
    // The table is built as complex values by hand, because the run helper of the other tests
    // takes a table of plain doubles.
    std::vector<CG::Value> table;
    CG::Type* element = t().complexType(dbl());
    for (size_t i = 0; i < re.size(); ++i) {
        table.push_back(interp().makeComplex(element, re[i], im[i]));
    }
    // The inputs in order: indices, fractions, table, the stride 3 of the second dimension, and
    // the last index of each dimension, {2, 1}.
    std::vector<CG::Value> in = {interp().makeMatrix(fcn->inputType(0), {1, 0}),
                                 interp().makeMatrix(fcn->inputType(1), {0.25, 0.5}), CG::Value::aggregate(table),
                                 interp().make(fcn->inputType(3), 3), interp().makeMatrix(fcn->inputType(4), {2, 1})};
    CG::Value y = interp().run(fcn, in).at(0);
    // Real and imaginary parts are interpolated independently with the same fractions. Real: 2.5
    // in the first column and 20 in the second, halfway 11.25. Imaginary: 5.5 and -5.5, halfway 0.
    EXPECT_EQ(y.re().toDouble(), multilinear(re, spec.points, 2, {1, 0}, {0.25, 0.5}));
    EXPECT_EQ(y.im().toDouble(), multilinear(im, spec.points, 2, {1, 0}, {0.25, 0.5}));
    // Complex tables get a name prefix of their own, "intrpc", so they do not share a function
    // with real tables of the same shape.
    std::vector<CG::Fcn*> fcns = utilityFcns("intrpc2d");
    ASSERT_EQ(fcns.size(), 1U);
}

// Flat reads the breakpoint below (the next one at the last interval with a fraction of 1
// under classic indexing); nearest rounds at a fraction of 0.5.
TEST_F(InterpValueTest, FlatAndNearest)
{
    std::vector<double> table = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    for (uint32_t method : {0U, 3U}) {
        for (bool classic : {true, false}) {
            SCOPED_TRACE(std::to_string(method) + (classic ? " classic" : ""));
            freshScopes();
            InterpSpec spec;
            spec.points = {3, 4};
            spec.numFractions = 2;
            spec.method = method;
            spec.classic = classic;
            CG::Fcn* fcn = lowered(spec);
            for (uint32_t k0 = 0; k0 < (classic ? 2U : 3U); ++k0) {
                for (uint32_t k1 = 0; k1 < (classic ? 3U : 4U); ++k1) {
                    // The same fraction is used for both dimensions; the indices still differ, so
                    // the two picks can move independently.
                    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                        // The index that the lowered code should read in one dimension, where last
                        // is the last breakpoint. Nearest moves up from 0.5 on if there is a
                        // breakpoint above. Flat moves up in one case: classic, last interval,
                        // fraction 1. Otherwise classic indexing could not reach the last
                        // breakpoint at all.
                        auto pick = [&](uint32_t k, uint32_t last) {
                            if (method == 3) {
                                bool room = classic ? k + 1 <= last : k < last;
                                return f >= 0.5 && room ? k + 1 : k;
                            }
                            return classic && k + 1 == last && f >= 1 ? k + 1 : k;
                        };
                        // Nearest with k0 = 1, k1 = 0 and f = 0.5 picks 2 and 1, element 5, which
                        // is 32. Flat, classic, with f = 1 at the same indices picks 2 and 0,
                        // element 2, which is 4.
                        double expected = table[pick(k0, 2) + 3 * pick(k1, 3)];
                        EXPECT_EQ(run(fcn, spec, table, {double(k0), double(k1)}, {f, f}).toDouble(), expected)
                            << k0 << "," << k1 << " f=" << f;
                    }
                }
            }
        }
    }
}

// At model level the inputs are clipped into the table by the index and fraction clip modes.
TEST_F(InterpValueTest, ClipModes)
{
    std::vector<double> table = {10, 20, 40, 80, 160};
    struct Case {
        int indexMode;
        int fractionMode;
        double k;
        double f;
        double expected;
    };
    // Signed indices below 0 and above the last interval; fractions below 0 and above 1.
    std::vector<Case> cases = {
        {0, 0, 7, 0.5, 120},  {0, 0, -2, 0.5, 15},  {1, 3, 7, 0.5, 120},   {2, 3, -2, 0.5, 15},
        {3, 3, 2, 0.5, 60},   {3, 0, 1, -1, 20},    {3, 0, 1, 2, 40},      {3, 1, 1, 2, 40},
        {3, 1, 1, -1, 0},     {3, 2, 1, -1, 20},    {3, 2, 1, 2, 60},      {3, 3, 1, 2, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.indexMode) + "/" + std::to_string(c.fractionMode) + " k=" + std::to_string(c.k) +
                     " f=" + std::to_string(c.f));
        freshScopes();
        InterpSpec spec;
        spec.points = {5};
        spec.firstLevel = true;
        // The index must be signed, or the cases with k = -2 could not be represented.
        spec.index = integer(32);
        // One clip mode per interpolated dimension, here a single one.
        spec.clipIndices = {c.indexMode};
        spec.clipFractions = {c.fractionMode};
        spec.inlineRequest = true;
        CG::Fcn* fcn = lowered(spec);
        EXPECT_EQ(run(fcn, spec, table, {c.k}, {c.f}).toDouble(), c.expected);
    }
}

// Linear interpolation with clip extrapolation: at and above the last breakpoint classic and
// non-classic indexing give the last table value (the prelookup answers the last interval with
// a fraction of 1, or the last breakpoint).
TEST_F(InterpValueTest, ClassicAndNonClassicAgreeAtTheLastBreakpoint)
{
    std::vector<double> table = {0.1, 0.7, 1.3, 2.9, 3.3};
    // Element 0 holds the classic result, element 1 the non-classic one.
    double values[2];
    for (bool classic : {true, false}) {
        freshScopes();
        InterpSpec spec;
        spec.points = {5};
        spec.classic = classic;
        CG::Fcn* fcn = lowered(spec);
        // Two ways to say "at the last breakpoint" of 5 points: interval 3 with fraction 1, or
        // index 4 with fraction 0.
        values[classic ? 0 : 1] =
            classic ? run(fcn, spec, table, {3}, {1}).toDouble() : run(fcn, spec, table, {4}, {0}).toDouble();
    }
    // Non-classic indexing returns the table entry itself, so it is exactly 3.3. Classic computes
    // 2.9 + 1 * (3.3 - 2.9), where the subtraction may round; the tolerance lets the sum be off by
    // one unit in the last place, about 4.44e-16 between 2 and 4.
    EXPECT_EQ(values[1], 3.3);
    EXPECT_NEAR(values[0], values[1], 4.5e-16);
}

// ---- Fixed point ----

struct FixptCase {
    // In the cases below, rounding 3 is floor and 1 is nearest; how 0 is the one-branch form and 1
    // the two-branch form.
    std::string name;
    int rounding;
    int how;
};

void PrintTo(const FixptCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class FixptStepTest : public InterpValueTest, public ::testing::WithParamInterface<FixptCase> {};

// s16En4 table, u16En15 fractions, s32En4 differences and intermediate: the stored result is
// yL + round(f * (yR - yL) / 2^15) (one branch) or, on a decreasing pair, yL - round(f * (yL -
// yR) / 2^15) (two branches).
TEST_P(FixptStepTest, StoredIntegersFollowTheFormula)
{
    const FixptCase& c = GetParam();
    InterpSpec spec;
    spec.points = {4};
    spec.table = fix(true, 16, 4);
    spec.fraction = fix(false, 16, 15);
    spec.difference = fix(true, 32, 4);
    spec.intermediate = fix(true, 32, 4);
    spec.interDiff = fix(true, 32, 4);
    spec.output = fix(true, 16, 4);
    spec.rounding = c.rounding;
    spec.linterpHow = c.how;
    CG::Fcn* fcn = lowered(spec);
    // The three intervals cover a falling pair (1000 to -37), a small rise across zero (-37 to 5)
    // and a rise to the largest 16-bit value.
    std::vector<int64_t> stored = {1000, -37, 5, 32767};
    std::vector<double> table;
    for (int64_t s : stored) {
        table.push_back(std::ldexp(static_cast<double>(s), -4));
    }
    auto divide = [&](int64_t aNumerator) {
        // The quotient by 2^15 rounded by the mode: floor, or to nearest with ties up.
        long double q = std::ldexp(static_cast<long double>(aNumerator), -15);
        // Adding 0.5 before the floor sends ties upwards for negative quotients as well: -518.5
        // becomes -518, while 518.5 becomes 519. This asymmetry is what separates the two forms
        // under nearest rounding.
        return static_cast<int64_t>(c.rounding == 1 ? std::floor(q + 0.5L) : std::floor(q));
    };
    for (uint32_t k = 0; k < 3; ++k) {
        // Stored fractions, in units of 2^-15: 16384 is 0.5 and makes ties, 32768 is 1.0 and still
        // fits into the unsigned 16-bit type.
        for (int64_t fs : {0, 1, 12345, 16384, 24577, 32767, 32768}) {
            int64_t yL = stored[k];
            int64_t yR = stored[k + 1];
            // The forms differ on a falling pair. From 1000 to -37 with fraction 1, floor: one
            // branch gives 1000 + floor(-1037 / 32768) = 999, two branches give 1000 - floor(1037
            // / 32768) = 1000. With fraction 16384 and nearest they give 482 and 481.
            int64_t expected = (c.how != 0 && yR < yL) ? yL - divide(fs * (yL - yR)) : yL + divide(fs * (yR - yL));
            double f = std::ldexp(static_cast<double>(fs), -15);
            CG::Value y = run(fcn, spec, table, {double(k)}, {f});
            // Compares stored integers rather than real values, so a difference of one unit in the
            // last place is a failure.
            EXPECT_EQ(y.re().stored().toInt64(), expected) << "k=" << k << " f=" << fs;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Interp, FixptStepTest,
                         ::testing::Values(FixptCase{"FloorOneBranch", 3, 0}, FixptCase{"FloorTwoBranch", 3, 1},
                                           FixptCase{"NearestOneBranch", 1, 0}, FixptCase{"NearestTwoBranch", 1, 1}),
                         [](const ::testing::TestParamInfo<FixptCase>& aInfo) { return aInfo.param.name; });

// An s8En4 output of an s16En4 table saturates at the final cast.
TEST_F(InterpValueTest, FixptOutputSaturates)
{
    InterpSpec spec;
    spec.points = {2};
    spec.table = fix(true, 16, 4);
    spec.fraction = fix(false, 16, 15);
    spec.difference = fix(true, 32, 4);
    spec.intermediate = fix(true, 32, 4);
    spec.interDiff = fix(true, 32, 4);
    spec.output = fix(true, 8, 4);
    // Overflow 1 saturates. The output stores -128 to 127 in steps of 1/16, so its range is -8 to
    // 7.9375.
    spec.overflow = 1;
    CG::Fcn* fcn = lowered(spec);
    // The interpolated 150 and -150 still fit the 32-bit intermediate and are limited only on the
    // way to the output. The third call gives 2, which is in range and must pass unchanged.
    EXPECT_EQ(run(fcn, spec, {100, 200}, {0}, {0.5}).toDouble(), std::ldexp(127.0, -4));
    EXPECT_EQ(run(fcn, spec, {-100, -200}, {0}, {0.5}).toDouble(), -8.0);
    EXPECT_EQ(run(fcn, spec, {1, 3}, {0}, {0.5}).toDouble(), 2.0);
}

}  // namespace

namespace {

// ---- The interpolation coder ----

class InterpCoderTest : public qxtest::InterpTest {
protected:
    // The names of the variables whose addresses the algorithm-17 call takes, in order.
    static std::vector<std::string> inputNames(CG::AbstractCallExpr* aCall)
    {
        std::vector<std::string> names;
        for (unsigned i = 0; i < aCall->numInputs(); ++i) {
            CG::Var* v = aCall->input(i)->var();
            // An input that is no variable gets the name "?", so the comparison fails with a
            // readable list instead of reading a null pointer.
            names.push_back(v ? v->name() : "?");
        }
        return names;
    }
};

TEST_F(InterpCoderTest, LibraryCallBecomesTheInterpolationCallAndIsLowered)
{
    InterpSpec spec;
    spec.points = {5};
    // Makes the body a call of the 1-D library function. It must first be turned into the general
    // interpolation call, and that call must then be lowered in the same run.
    spec.identity = CG::INTERP_1D;
    CG::Fcn* fcn = interpFcn("f", spec);
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(remainingCallees(module).empty());
    std::vector<double> table = {10, 20, 40, 80, 160};
    // Interval 2 runs from 40 to 80, so a fraction of 0.25 gives 50.
    EXPECT_EQ(run(fcn, spec, table, {2}, {0.25}).toDouble(), 50);
}

// The inputs of the 2-D call reach the interpolation call as index 0, fraction 0, index 1,
// fraction 1, (selection indices,) table, output; with structure inputs one per dimension.
TEST_F(InterpCoderTest, InputOrderOfTheTwoDimensionalCall)
{
    CG::Type* u32 = integer(32, false);
    // One structure input carries both the index and the fraction of a dimension.
    CG::Type* bus = t().structType("kf", {{"k", u32}, {"f", dbl()}});
    for (bool busInput : {false, true}) {
        for (bool selection : {false, true}) {
            SCOPED_TRACE(std::string(busInput ? "bus" : "separate") + (selection ? " with selection" : ""));
            freshScopes();
            CG::FcnBuilder b(module, "f", ctx->pool());
            // The first letter of a name decides its type below: "b" is the structure, "f" a
            // double, anything else an unsigned index. The names also serve as the expected input
            // order, so the two must stay in step.
            std::vector<std::string> names = busInput ? std::vector<std::string>{"b0", "b1"}
                                                      : std::vector<std::string>{"k0", "f0", "k1", "f1"};
            if (selection) {
                names.push_back("s2");
            }
            for (const std::string& n : names) {
                b.addInput(ctx->intern(n), n[0] == 'b' ? bus : (n[0] == 'f' ? dbl() : u32));
            }
            b.addInput("table", t().vectorType(dbl(), 12)).addOutput("y", dbl());
            CG::Fcn* fcn = b.create();
            auto f = facade(fcn);
            // A selection dimension raises the number of indices to 3 and leaves the number of
            // fractions at 2; the difference tells that s2 selects and does not interpolate.
            std::vector<CG::AlgorithmInternals> in = {{"NumIndexDims", selection ? 3 : 2}, {"NumFractionDims", 2}};
            if (busInput) {
                in.push_back({"cgExpectBusInput", 1});
            }
            CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
            info.setInternals(in);
            std::vector<CG::Expr*> inputs;
            std::vector<CG::Type*> types;
            for (unsigned i = 0; i < fcn->numInputs(); ++i) {
                inputs.push_back(f->derefE(fcn->inputVar(i)));
                types.push_back(fcn->inputType(i));
            }
            CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::INTERP_2D, types, {dbl()}, inputs, nullptr, &info);
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
            // Runs the driver with the coder table alone, so the rewritten call is still a library
            // call and its inputs can be read before it is lowered.
            driver(&ALG::CoderTable::standard())->run();
            CG::AbstractCallExpr* lowered = onlyCall(fcn);
            ASSERT_NE(lowered, nullptr);
            ASSERT_TRUE(CG::LibraryFcn::isa(lowered->calleeFcn()));
            EXPECT_EQ(CG::LibraryFcn::cast(lowered->calleeFcn())->intrinsic(), CG::INTERPND);
            std::vector<std::string> expected = names;
            // The output comes last among the inputs: the new call writes y through its address,
            // where the old one returned a value.
            expected.insert(expected.end(), {"table", "y"});
            EXPECT_EQ(inputNames(lowered), expected);
            // The rewritten call keeps as many record entries as the original had: 2, or 3 with
            // structure inputs.
            EXPECT_EQ(CG::LibraryFcn::cast(lowered->calleeFcn())->getAlgorithmInfo()->internals().size(),
                      static_cast<int>(in.size()));
        }
    }
}

}  // namespace
namespace {

// ---- Names, comments and reuse ----

class InterpNameTest : public qxtest::InterpTest {
protected:
    // s16En4 table, s32En4 differences and intermediate, index and fraction as given: the long
    // name is "intrp1d_s16s32s32<index><fraction>l_floor".
    InterpSpec fixptSpec(CG::Type* aIndex, CG::Type* aFraction)
    {
        // The spec leaves rounding and overflow at their defaults, which the comments expected
        // below show as floor and wrap.
        InterpSpec spec;
        spec.points = {5};
        spec.table = fix(true, 16, 4);
        spec.output = fix(true, 16, 4);
        spec.difference = fix(true, 32, 4);
        spec.intermediate = fix(true, 32, 4);
        spec.interDiff = fix(true, 32, 4);
        spec.index = aIndex;
        spec.fraction = aFraction;
        return spec;
    }
};

TEST_F(InterpNameTest, LongNameOf31CharactersIsKept)
{
    // "intrp1d_" has 8 characters, the three value types 9, "u8" and "u8En7" 7, and "l_floor" 7:
    // 31 in all, the longest name that is kept.
    interpFcn("f", fixptSpec(integer(8, false), fix(false, 8, 7)));
    lower();
    std::vector<CG::Fcn*> fcns = utilityFcns();
    ASSERT_EQ(fcns.size(), 1U);
    EXPECT_EQ(std::string(fcns[0]->name()), "intrp1d_s16s32s32u8u8En7l_floor");
    EXPECT_EQ(commentsOf(fcns[0]),
              "Interpolation 1-D\n"
              "   Interpolation method: 'Linear'\n"
              "   Use last breakpoint for index at or above upper limit: 'off'\n"
              "   Rounding mode: 'Floor'\n"
              "   Overflow mode: 'Wrap'\n");
}

TEST_F(InterpNameTest, LongNameOf32CharactersGetsThePackedShortName)
{
    // The index type "u16" is one character longer than "u8", which takes the name to 32 and over
    // the limit.
    interpFcn("f", fixptSpec(integer(16, false), fix(false, 8, 7)));
    lower();
    std::vector<CG::Fcn*> fcns = utilityFcns();
    ASSERT_EQ(fcns.size(), 1U);
    std::string name = fcns[0]->name();
    // rfind with position 0 matches at the start of the string only, so this is a test for the
    // prefix.
    EXPECT_EQ(name.rfind("intrp1d_2", 0), 0U) << name;
    EXPECT_LE(name.size(), 31U);
    // Since the short name cannot be read, the comment gains a line with the long one; the other
    // lines are those of a function with a long name.
    EXPECT_EQ(commentsOf(fcns[0]),
              "Interpolation 1-D\n"
              "   Canonical function name: intrp1d_s16s32s32u16u8En7l_floor\n"
              "   Interpolation method: 'Linear'\n"
              "   Use last breakpoint for index at or above upper limit: 'off'\n"
              "   Rounding mode: 'Floor'\n"
              "   Overflow mode: 'Wrap'\n");
    // The packed bits: table code s16 and exponent 0 (relative to I), difference s32, I s32
    // (exponent byte 127), index u16, fraction u8 and exponent -7, linear, real, floor, wrap.
    BitPacker packer(17);
    // Each pair is a value and its bit count. The counts add up to 81 bits, which fill 17 pieces
    // with four zero bits at the end; with the 9 characters of the prefix the name has 26. 0xf9 is
    // -7 in eight bits. The order is part of the name: two swapped pairs would spell another
    // string.
    for (auto piece : std::vector<std::pair<uint32_t, uint32_t>>{{0x90, 8}, {0, 16}, {0xa0, 8}, {0xa0, 8}, {127, 8},
                                                                {0x10, 8}, {0x08, 8}, {0xf9, 8}, {1, 2}, {0, 1},
                                                                {3, 3}, {0, 2}, {0, 1}}) {
        packer.pushBits(piece.first, piece.second);
    }
    EXPECT_EQ(name, std::string("intrp1d_2") + packer.getString());
}

TEST_F(InterpNameTest, SharedUtilityInterfaceGetsNoShortName)
{
    SCM::RecordingSharedUtilityInterface shared;
    interpFcn("f", fixptSpec(integer(16, false), fix(false, 8, 7)));
    // The same spec as in the test before; passing the shared interface is the only change, and
    // the 32-character name is now kept.
    lower(qxtest::EntryFlags(), &shared);
    std::vector<CG::Fcn*> fcns = utilityFcns();
    ASSERT_EQ(fcns.size(), 1U);
    EXPECT_EQ(std::string(fcns[0]->name()), "intrp1d_s16s32s32u16u8En7l_floor");
}

TEST_F(InterpNameTest, DoubleTypesLeaveOutTheTypeNames)
{
    InterpSpec spec;
    spec.points = {5};
    interpFcn("f", spec);
    // Two callers with equal specs: the single function expected below also shows that they share
    // it.
    interpFcn("g", spec);
    lower();
    std::vector<CG::Fcn*> fcns = utilityFcns();
    ASSERT_EQ(fcns.size(), 1U);
    EXPECT_EQ(std::string(fcns[0]->name()), "intrp1d_l");
}

// Calls whose bodies differ only in what the names leave out (the inner-step form) get
// functions of their own; equal calls share one.
TEST_F(InterpNameTest, InnerStepFormGetsItsOwnFunction)
{
    InterpSpec spec = fixptSpec(integer(32, false), fix(false, 16, 15));
    spec.points = {3, 4};
    spec.numFractions = 2;
    // Form 0 for the first two calls and form 2 for the third. Nothing in the name tells these
    // apart, so a lookup by name alone would hand the third call the wrong body.
    spec.interLinterpHow = 0;
    CG::Fcn* one = interpFcn("one", spec);
    CG::Fcn* same = interpFcn("same", spec);
    spec.interLinterpHow = 2;
    CG::Fcn* two = interpFcn("two", spec);
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<CG::Fcn*> fcns = utilityFcns();
    ASSERT_EQ(fcns.size(), 2U);
    // The second body asks for a name that is taken and gets a numbered suffix.
    EXPECT_EQ(std::string(fcns[1]->name()), std::string(fcns[0]->name()) + "_1");
    EXPECT_EQ(onlyCall(one)->calleeFcn(), onlyCall(same)->calleeFcn());
    EXPECT_NE(onlyCall(one)->calleeFcn(), onlyCall(two)->calleeFcn());
    // A decreasing pair along dimension 1 rounds differently in the two forms.
    std::vector<double> table(12, 0);
    // Elements 0 and 3 are neighbours along dimension 1, since its stride is 3. In stored integers
    // they are 160 and 159, one unit apart, and f1 is the smallest fraction above 0.
    table[0] = 10;
    table[3] = 10 - std::ldexp(1.0, -4);
    double f1 = std::ldexp(1.0, -15);
    double y1 = run(one, spec, table, {0, 0}, {0, f1}).toDouble();
    double y2 = run(two, spec, table, {0, 0}, {0, f1}).toDouble();
    // One branch: 160 + floor(-1 / 32768) = 159, which is 10 - 1/16. Two branches: 160 - floor(1 /
    // 32768) = 160, which is 10. The fraction of 0 in dimension 0 adds nothing to either.
    EXPECT_EQ(y1, 10 - std::ldexp(1.0, -4));
    EXPECT_EQ(y2, 10);
}

}  // namespace

namespace {

// ---- Positional interpolation ----

class InterpSfunTest : public qxtest::InterpTest {
protected:
    // f(index, fraction, table, stride, maxIndex) -> y over a 1-D double table of 5 points with
    // the 211 positional inputs (and aExtra more).
    CG::Fcn* positionalFcn(bool aInline, unsigned aExtra = 0)
    {
        // The variables come in the order in which the run helper feeds a 1-D call, so the
        // positional function can be run with an ordinary InterpSpec.
        CG::Type* u32 = integer(32, false);
        CG::Fcn* fcn = CG::FcnBuilder(module, "f", ctx->pool())
                           .addInput("index", u32)
                           .addInput("fraction", dbl())
                           .addInput("table", t().vectorType(dbl(), 5))
                           .addInput("stride", u32)
                           .addInput("maxIndex", u32)
                           .addOutput("y", dbl())
                           .create();
        auto f = facade(fcn);
        // Stands in the output slots that a one-dimensional call does not use; each position still
        // needs an expression.
        CG::Var* dummy = f->localV(dbl(), "dummy");
        auto v = [&](unsigned i) { return f->varE(fcn->inputVar(i)); };
        // The meaning of an input lies in its position alone, so the blocks below must keep their
        // order and their lengths. Runs of 30 or 60 equal entries fill slots that one dimension
        // leaves unused.
        std::vector<CG::Expr*> in = {v(0), f->boolE(false), v(1)};
        for (int i = 0; i < 30; ++i) {
            in.push_back(v(1));
        }
        in.insert(in.end(), {v(2), f->boolE(false), f->boolE(true), v(3), f->uint32E(1), f->boolE(true), v(4),
                             f->uint32E(4), f->sint32E(1), f->sint32E(0), f->sint32E(1), f->sint32E(0), f->boolE(true),
                             f->sint32E(3), f->sint32E(0), f->boolE(aInline), f->varE(fcn->outputVar(0)), v(0),
                             f->varE(dummy), f->varE(dummy), f->varE(dummy), f->sint32E(0), f->sint32E(0)});
        for (int i = 0; i < 30; ++i) {
            in.push_back(v(0));
        }
        for (int i = 0; i < 30; ++i) {
            in.push_back(v(1));
        }
        in.push_back(f->boolE(true));
        for (int i = 0; i < 60; ++i) {
            in.push_back(f->sint32E(3));
        }
        in.insert(in.end(), {v(0), v(1)});
        for (int i = 0; i < 30; ++i) {
            in.push_back(f->uint32E(1));
        }
        in.insert(in.end(), {f->boolE(false), f->boolE(false)});
        // 33 + 23 + 60 + 1 + 60 + 2 + 30 + 2 = 211. One entry too many or too few would shift the
        // meaning of those after it, so the count is checked before the call is built.
        EXPECT_EQ(in.size(), 211U);
        for (unsigned i = 0; i < aExtra; ++i) {
            in.push_back(f->boolE(false));
        }
        // The types are read off the expressions, which keeps both lists equally long when extra
        // inputs are added.
        std::vector<CG::Type*> types;
        for (CG::Expr* e : in) {
            types.push_back(e->type());
        }
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::INTERP_POSITIONAL, types, {dbl()}, in, nullptr);
        // The call stands as a statement of its own: the output variable is among its inputs, so
        // its return value is not assigned.
        f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
        return fcn;
    }
};

TEST_F(InterpSfunTest, PositionalCallInterpolates)
{
    for (bool inlined : {true, false}) {
        SCOPED_TRACE(inlined ? "inline" : "utility");
        freshScopes();
        CG::Fcn* fcn = positionalFcn(inlined);
        lower();
        ASSERT_EQ(verifyAll(), "");
        EXPECT_TRUE(remainingCallees(module).empty());
        EXPECT_EQ(utilityFcns("intrp1d_l").size(), inlined ? 0U : 1U);
        // This spec did not build the function; it only tells the run helper and the reference the
        // shape of the table.
        InterpSpec spec;
        spec.points = {5};
        std::vector<double> table = {10, 20, 40, 80, 160};
        // Classic indexing over 5 points has intervals 0 to 3; a fraction of 1 in interval 3
        // reaches the last value, 160.
        for (uint32_t k = 0; k < 4; ++k) {
            for (double fr : {0.0, 0.25, 1.0}) {
                EXPECT_EQ(run(fcn, spec, table, {double(k)}, {fr}).toDouble(),
                          multilinear(table, spec.points, 1, {k}, {fr}));
            }
        }
    }
}

TEST_F(InterpSfunTest, MoreThan211InputsAreRefused)
{
    positionalFcn(true, 1);
    // With 212 inputs the lowerer has read its 211 positions and finds one left over. The expected
    // text is the condition of that assertion, so rewording the condition breaks this test.
    expectRefused(CG::AssertionRecorder::RECORD_AND_RETURN, "idx == interpndLowerFcnCallExpr->numInputs()");
}

}  // namespace
