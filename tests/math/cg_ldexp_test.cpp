// ldexp in lowering configurations 1 and 2, bit-exact against the C library for values next to
// the ends of double and single with exponents that take 2^n past the ends of the format, for
// every binade edge and for seeded samples; exponents of every built-in width and signedness;
// the power that ldexp builds is lowered too. In configuration 0 the call stays.
#include "LoweringHarness.hpp"

#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "CoderCases.hpp"
#include "qxir/Assert.hpp"

namespace {

using CG::Type;
using qxtest::Callee;
using qxtest::EntryFlags;

// Scales values by powers of two in functions that hold one ldexp call each and compares the
// interpreter's results with the host's std::ldexp. The fixture settles which intrinsics stay as
// calls; a test then builds its functions, lowers the module and only afterwards runs them. The
// configuration test crosses edge values with edge exponents through matchesLdexp, then adds
// binade edges and random samples. The two tests after it cover results that a single power of two
// cannot reach and the setting that must leave the module untouched.
class LdexpTest : public qxtest::LoweringTest {
protected:
    LdexpTest()
    {
        // The loop over remainingCallees in the configuration test accepts the names of exactly
        // these six intrinsics, so the two lists have to change together.
        keepForTargetLibrary({CG::INTRINSIC_FLOOR, CG::INTRINSIC_ISFINITE, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN,
                              CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF});
    }
    static Callee ldexpCallee() { return Callee::intrinsic(CG::INTRINSIC_LDEXP); }

    // aFcn(u1, n) against std::ldexp.
    template <class F>
    ::testing::AssertionResult matchesLdexp(CG::Fcn* aFcn, F aU1, long long aN)
    {
        CG::Value y = interp().run(aFcn, {interp().make(aFcn->inputType(0), aU1),
                                          interp().make(aFcn->inputType(1), double(aN))})[0];
        // std::ldexp takes an int, so a 64-bit exponent is clamped first. This cannot change the
        // expected value: at INT_MAX or INT_MIN any finite nonzero operand has long since
        // overflowed or gone to zero.
        int n = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, aN)));
        // aU1 keeps its type, so a float selects the float overload and the reference is rounded
        // in single before it is widened to double.
        double expected = std::ldexp(aU1, n);
        if (qxtest::sameFloat(y.re().toDouble(), expected)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << aFcn->name() << "(" << double(aU1) << ", " << aN << "): got "
                                             << y.re().toDouble() << ", expected " << expected;
    }
};

// Values next to the ends of the formats and their middle.
template <class F>
std::vector<F> edgeValues()
{
    using L = std::numeric_limits<F>;
    std::vector<F> values;
    for (F v : {L::denorm_min(), F(2) * L::denorm_min(), L::min(), std::nextafter(L::min(), F(0)), F(0.75), F(1), F(3),
                std::nextafter(F(1), F(2)), L::max(), std::nextafter(L::max(), F(0))}) {
        values.push_back(v);
        values.push_back(-v);
    }
    // Zeros, infinities and NaN stay out of the loop above, since they are listed here with the
    // signs wanted.
    for (F v : {F(0), -F(0), L::infinity(), -L::infinity(), L::quiet_NaN()}) {
        values.push_back(v);
    }
    return values;
}

// Exponents that take 2^n or the result past the ends of double and single.
std::vector<long long> edgeExponents()
{
    // Some entries sit on the exact limits: 2098 takes the smallest subnormal 2^-1074 to 2^1024,
    // just out of range, while -2098 takes the largest double to just under 2^-1074, which rounds
    // up to it, and -2099 takes it to zero. For single, -277 plays the part of -2098. INT_MAX and
    // INT_MIN would overflow 32-bit arithmetic that adds to or negates the exponent.
    return {0,     1,     -1,    23,    -24,   52,    -53,   126,    127,     128,     -126,   -127,
            -149,  -150,  -151,  254,   255,   -276,  -277,  300,    -300,    1022,    1023,   1024,
            -1021, -1022, -1023, -1074, -1075, -1076, 1100,  2045,   2046,    2047,    2098,   2099,
            2100,  3100,  -2097, -2098, -2099, -2200, -3200, 100000, -100000, INT_MAX, INT_MIN};
}

class LdexpConfigurationTest : public LdexpTest, public ::testing::WithParamInterface<qxtest::LowerConfiguration> {};

TEST_P(LdexpConfigurationTest, EdgesAndSamplesAreBitExact)
{
    const qxtest::LowerConfiguration& c = GetParam();
    if (!c.nonFinites) {
        ctx->target().supportsNonFinites = false;
    }
    Callee callee = ldexpCallee().nonFinites(c.nonFinites);
    CG::Fcn* inlined = callFcn("inlined", callee, {dbl(), integer(32)}, dbl());
    // The copy takes inlined(false), so callee itself is unchanged for the functions built after
    // this one.
    CG::Fcn* shared = callFcn("shared", Callee(callee).inlined(false), {dbl(), integer(64)}, dbl());
    CG::Fcn* single = callFcn("single", callee, {sgl(), integer(32)}, sgl());
    // An int8 exponent cannot hold format constants such as 1023, so a body that computed with
    // them in the exponent's own type would go wrong here.
    CG::Fcn* narrow = callFcn("narrow", callee, {dbl(), integer(8)}, dbl());
    CG::Fcn* narrowSingle = callFcn("narrowSingle", callee, {sgl(), integer(8)}, sgl());
    CG::Fcn* unsignedExponent = callFcn("unsignedExponent", callee, {dbl(), integer(16, false)}, dbl());
    CG::Fcn* intoSingle = callFcn("intoSingle", callee, {dbl(), integer(32)}, sgl());
    lower(c.flags);
    ASSERT_EQ(verifyAll(), "");
    // A leftover ldexp or power call in either scope fails this check, which shows that the
    // lowering went all the way down.
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            EXPECT_TRUE(n == "floor" || n == "isfinite" || n == "isinf" || n == "isnan" || n == "getNaN" ||
                        n == "getInf")
                << n;
        }
    }
    for (long long n : edgeExponents()) {
        for (double u : edgeValues<double>()) {
            ASSERT_TRUE(matchesLdexp(inlined, u, std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n))));
            ASSERT_TRUE(matchesLdexp(shared, u, n));
            // An exponent such as 300 has no int8 value, so there would be no matching reference
            // to compare with.
            if (n >= -128 && n <= 127) {
                ASSERT_TRUE(matchesLdexp(narrow, u, n));
            }
            if (n >= 0 && n <= 65535) {
                ASSERT_TRUE(matchesLdexp(unsignedExponent, u, n));
            }
            // One rounding into single, of the exact double result.
            CG::Value y = interp().run(intoSingle, {interp().make(dbl(), u), interp().make(integer(32), double(n))})[0];
            // Rounding u to single before scaling would differ: for u = 1 + 2^-52 and n = -150 the
            // result lies just above half of 2^-149 and rounds up to it, but u rounded first is 1,
            // and 2^-150 is a tie that goes to zero.
            double exact = std::ldexp(u,
                                      static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n))));
            ASSERT_TRUE(qxtest::sameFloat(y.re().toDouble(), double(float(exact))))
                << "intoSingle(" << u << ", " << n << "): got " << y.re().toDouble();
        }
        for (float u : edgeValues<float>()) {
            ASSERT_TRUE(matchesLdexp(single, u, std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n))));
            if (n >= -128 && n <= 127) {
                ASSERT_TRUE(matchesLdexp(narrowSingle, u, n));
            }
        }
    }
    // Every binade edge, each with three of the edge exponents in turn.
    std::vector<long long> exponents = edgeExponents();
    std::vector<double> edges = qxtest::binadeEdges<double>();
    for (size_t i = 0; i < edges.size(); ++i) {
        for (size_t k = 0; k < 3; ++k) {
            // The list has 47 exponents, so a stride of 16 gives three different ones per edge:
            // edge 0 gets entries 0, 16 and 32, which are 0, 255 and 2046.
            ASSERT_TRUE(matchesLdexp(shared, edges[i], exponents[(i + k * 16) % exponents.size()]));
        }
    }
    std::vector<float> singleEdges = qxtest::binadeEdges<float>();
    for (size_t i = 0; i < singleEdges.size(); ++i) {
        for (size_t k = 0; k < 3; ++k) {
            long long n = exponents[(i + k * 16) % exponents.size()];
            ASSERT_TRUE(
                matchesLdexp(single, singleEdges[i], std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, n))));
        }
    }
    std::mt19937_64 random(FxpRef::testSeed());
    // The range reaches past 2098, the distance between the ends of double. Divided by 8 it
    // becomes -287 to 287, which likewise covers the 277 binades from 2^-149 to 2^128 in single.
    std::uniform_int_distribution<int> exponent(-2300, 2300);
    for (int k = 0; k < 3000; ++k) {
        double u = FxpRef::randomDouble(random);
        int n = exponent(random);
        ASSERT_TRUE(matchesLdexp(shared, u, n)) << "seed " << FxpRef::testSeed();
        ASSERT_TRUE(matchesLdexp(single, float(u), n / 8)) << "seed " << FxpRef::testSeed();
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, LdexpConfigurationTest, ::testing::ValuesIn(qxtest::frexpConfigurations()),
                         qxtest::lowerConfigurationName);

TEST_F(LdexpTest, ResultsThatTwoToTheNAloneWouldMiss)
{
    // 2^1100 overflows and 2^-1075 underflows, but the results are representable.
    CG::Fcn* f = callFcn("f", ldexpCallee(), {dbl(), integer(32)}, dbl());
    lower(EntryFlags().plc());
    // The exponents add up to -1074 + 1100 = 26, and in the next line to 1023 - 1075 = -52.
    EXPECT_EQ(runDouble(f, {std::ldexp(1.0, -1074), 1100}), std::ldexp(1.0, 26));
    EXPECT_EQ(runDouble(f, {std::ldexp(1.0, 1023), -1075}), std::ldexp(1.0, -52));
    // Two factors of 2^-1022, the smallest normal power, reach only 2^-2044, so -2098 needs a
    // further step. The result is 0.75 of the smallest subnormal and rounds up to it.
    EXPECT_EQ(runDouble(f, {std::ldexp(1.5, 1023), -2098}), std::ldexp(1.5, -1075));
}

TEST_F(LdexpTest, ConfigurationZeroKeepsTheCallsWithoutAReport)
{
    callFcn("inlined", ldexpCallee(), {dbl(), integer(32)}, dbl());
    callFcn("shared", ldexpCallee().inlined(false), {sgl(), integer(32)}, sgl());
    // The text is taken before lowering, so the comparison at the end catches any change to the
    // module, not just a missing call.
    std::string before = CG::Printer::print(module);
    // The recorder has to exist before lower() runs, or a report made during lowering would not
    // show up in texts().
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_THROW);
    lower();
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_EQ(CG::Printer::print(module), before);
}

}  // namespace
