// Signs: every stored value of 8-bit fixed-point formats with slopes and biases against exact
// rational arithmetic, into outputs of the same and of other types; floating-point and complex
// edge cases with signed zeros and infinite parts; complex samples against u / |u| in long
// double. The calls of isinf and isnan stay for the target library.
#include "LoweringHarness.hpp"

#include <cmath>
#include <complex>
#include <ostream>
#include <random>
#include <string>

#include "CoderCases.hpp"

namespace {

using CG::Type;
using qxtest::Callee;
using qxtest::EightBitCase;

class SignTest : public qxtest::LoweringTest {
protected:
    // Registered in the constructor, so it holds before a test calls lower(): the complex bodies
    // may then keep these two calls, and ComplexEdgeCases accepts no other names as left over.
    SignTest() { keepForTargetLibrary({CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN}); }
    static Callee signCallee() { return Callee::intrinsic(CG::INTRINSIC_SIGN); }
    Type* typeOf(const FxpRef::Format& aFormat) { return qxtest::fixptTypeOf(*this, aFormat); }
};

class SignFixptTest : public SignTest, public ::testing::WithParamInterface<EightBitCase> {};

// The output of a case: a fixed-point format, or boolean or double.
struct Output {
    // The format is read for FIXPT alone; the BOOLEAN and DOUBLE entries leave it at its defaults,
    // so test the kind before using it.
    enum Kind { FIXPT, BOOLEAN, DOUBLE } kind;
    FxpRef::Format format;
};

// y is -1, 0 or 1 in y's type. The three constants round to nearest and saturate (-1 into an
// unsigned type is 0); the sign of an unsigned value without bias is the comparison "above
// zero" cast with the call's modes; booleans take any nonzero sign as true.
TEST_P(SignFixptTest, EqualsTheExactSignInTheOutputType)
{
    const EightBitCase& c = GetParam();
    // Remembers how each function was built, because the expected values are worked out in a
    // second loop, after all functions have been lowered together.
    struct Built {
        CG::Fcn* fcn;
        FxpRef::Format u;
        Output y;
        int overflow;
        int rounding;
    };
    std::vector<Built> built;
    // Without everyModeEverywhere, an output is built just for the modes where overflow * 7 +
    // rounding equals turn % 14; turn 9, for example, picks overflow 1 with rounding 2. Starting
    // at the fraction length shifts the pattern from format to format.
    int turn = c.fractionLength;
    for (const auto& pair : qxtest::kSlopesAndBiases) {
        FxpRef::Format u = c.format(pair);
        // Some formats cannot hold the three signs exactly. Fraction length -2 with slope 1.25
        // makes a step of 5, so under bias -10 the values -1, 0 and 1 lie at 1.8, 2 and 2.2 steps
        // and all round to stored 2. In the unsigned format with one fraction bit, 1 is stored as
        // 2 and -1 saturates to 0.
        const Output outputs[] = {{Output::FIXPT, u},
                                  {Output::FIXPT, {true, 8, 0}},
                                  {Output::FIXPT, {false, 8, 0}},
                                  {Output::FIXPT, {true, 8, -2, 1.25, -10.0}},
                                  {Output::FIXPT, {false, 8, 1}},
                                  {Output::BOOLEAN, {}},
                                  {Output::DOUBLE, {}}};
        for (const Output& y : outputs) {
            for (int overflow : {OVERFLOW_MODE_WRAP, OVERFLOW_MODE_SATURATE}) {
                for (int rounding = FXP_ROUND_ZERO; rounding <= FXP_ROUND_CONVERGENT; ++rounding) {
                    if (!c.everyModeEverywhere && (overflow * 7 + rounding) != turn % 14) {
                        continue;
                    }
                    Type* yType = y.kind == Output::BOOLEAN  ? t().boolType()
                                  : y.kind == Output::DOUBLE ? dbl()
                                                             : typeOf(y.format);
                    std::string name = "f" + std::to_string(built.size());
                    // Every second function asks for inline code, which is why both scopes are
                    // searched for leftover calls after lowering.
                    Callee callee = signCallee().inlined(built.size() % 2 == 1).withModes(overflow, rounding);
                    built.push_back({callFcn(name.c_str(), callee, {typeOf(u)}, yType), u, y, overflow, rounding});
                }
            }
            // Stepped outside the two mode loops: inside them the target would move while the
            // pairs are still being compared with it.
            ++turn;
        }
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(module).empty());
    ASSERT_TRUE(remainingCallees(utilities).empty());
    for (const Built& b : built) {
        // The expected sign comes from the real value, slope and bias included, not from the
        // stored integer. Looking at the numerator alone is enough as long as the denominator is
        // positive.
        auto sign = [&](int64_t q) {
            FxpRef::Exact value = FxpRef::realOf(b.u, q);
            return value.num < 0 ? -1 : (value.num > 0 ? 1 : 0);
        };
        std::string what = std::string(b.fcn->name()) + ": " + FxpRef::describe(b.u) + " into " +
                           b.fcn->outputType(0)->name() + ", overflow " + std::to_string(b.overflow) + ", rounding " +
                           std::to_string(b.rounding);
        // A double holds -1, 0 and 1 exactly, so neither mode enters the expected value. A
        // mismatch here ends the whole test, while a failed sweep below lets the next function
        // run.
        if (b.y.kind == Output::DOUBLE) {
            FXP::DataType in = interp().dataType(b.fcn->inputType(0));
            for (int64_t q = in.minStored().toInt64(); q <= in.maxStored().toInt64(); ++q) {
                ASSERT_EQ(interp().run(b.fcn, {interp().makeStored(b.fcn->inputType(0), q)})[0].re().toDouble(),
                          sign(q))
                    << what << ", stored " << q;
            }
            continue;
        }
        // The modes of the call matter on this road alone. For the output with step 5 and bias
        // -10, an input above zero gives 1 at 2.2 steps: ceiling stores 3, whereas the rounded
        // constant would be 2.
        bool viaComparison = !b.u.isSigned && b.u.bias == 0.0;
        int rounding = viaComparison ? FxpRef::resolveRounding(b.rounding, false) : FxpRef::ROUND;
        // Wrapping shows where 1 does not fit: in an unsigned 8-bit format with fraction length 8
        // and slope 1 it would be stored as 256, which wraps to 0 but saturates to 255.
        int overflow = !viaComparison || b.overflow == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP;
        EXPECT_TRUE(sweepStored(b.fcn, [&](int64_t q) -> int64_t {
            if (b.y.kind == Output::BOOLEAN) {
                return sign(q) != 0;
            }
            return FxpRef::quantise(FxpRef::integer(sign(q)), b.y.format, rounding, overflow).convert_to<int64_t>();
        })) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SignFixptTest, ::testing::ValuesIn(qxtest::eightBitCases(false)),
                         qxtest::eightBitCaseName);
// The separate prefix keeps these test names distinct from those of the Formats suite, even where
// both lists contain the same format.
INSTANTIATE_TEST_SUITE_P(EveryMode, SignFixptTest, ::testing::ValuesIn(qxtest::eightBitCases(true)),
                         qxtest::eightBitCaseName);

// The sign must follow the real value, not the stored integer: in the first type stored -5 stands
// for 195 and gives 1, in the second stored 200 stands for -100 and gives -1.
TEST_F(SignTest, TypesWhoseValuesLieOnOneSideOfZero)
{
    // int8 storage with bias 200 holds 72 to 327; unsigned with bias -300 holds -300 to -45; a
    // boolean input is its own sign.
    CG::Fcn* positive = callFcn("positive", signCallee(), {t().fixptType(true, 8, 1.0, 0, 200.0)}, integer(8));
    CG::Fcn* negative = callFcn("negative", signCallee(), {t().fixptType(false, 8, 1.0, 0, -300.0)}, integer(8));
    CG::Fcn* boolean = callFcn("boolean", signCallee(), {t().boolType()}, integer(8));
    CG::Fcn* toDouble = callFcn("toDouble", signCallee(), {t().boolType()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(sweepStored(positive, [](int64_t) { return 1; }));
    EXPECT_TRUE(sweepStored(negative, [](int64_t) { return -1; }));
    EXPECT_TRUE(sweepStored(boolean, [](int64_t q) { return q; }));
    EXPECT_EQ(runDouble(toDouble, {1.0}), 1.0);
    EXPECT_EQ(runDouble(toDouble, {0.0}), 0.0);
}

// Real floating point with and without non-finite support: -0 gives the constant +0 with and
// passes through without; NaN passes through.
struct FloatSignCase {
    const char* name;
    double u;
    // This column and the next differ in the -0 row alone. The single and integer outputs are
    // checked against this one too.
    double withNonFinites;
    double without;
};

TEST_F(SignTest, RealFloatingPointEdgeCases)
{
    double nan = std::nan("");
    const FloatSignCase cases[] = {
        {"-2", -2.0, -1.0, -1.0},         {"0.5", 0.5, 1.0, 1.0},          {"+0", 0.0, 0.0, 0.0},
        {"-0", -0.0, 0.0, -0.0},          {"-inf", -HUGE_VAL, -1.0, -1.0}, {"+inf", HUGE_VAL, 1.0, 1.0},
        {"denormal", 4.9e-324, 1.0, 1.0}, {"NaN", nan, nan, nan}};
    // Callees are shared per signature: the two settings differ in their modes.
    CG::Fcn* with = callFcn("with", signCallee().nonFinites(true), {dbl()}, dbl());
    CG::Fcn* without = callFcn("without",
                               signCallee().nonFinites(false).withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR),
                               {dbl()}, dbl());
    CG::Fcn* single = callFcn("single", signCallee(), {sgl()}, sgl());
    CG::Fcn* toInt = callFcn("toInt", signCallee(), {dbl()}, integer(8));
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (const FloatSignCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), with, {c.name, {c.u}, c.withNonFinites}));
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), without, {c.name, {c.u}, c.without}));
        // The single input is the float nearest the double (the denormal becomes 0).
        double nearestSingle = float(c.u);
        // Three rows reach the single function as a zero and share the expected +0: +0, -0 and
        // 4.9e-324, which is far below the smallest single denormal. NaN compares unequal to 0 and
        // keeps its own expectation.
        EXPECT_TRUE(
            qxtest::checkFloatCase(interp(), single, {c.name, {c.u}, nearestSingle == 0 ? 0.0 : c.withNonFinites}));
        // NaN has no int8 value to compare with; the infinities stay in, since their signs are
        // plain -1 and 1.
        if (!std::isnan(c.u)) {
            EXPECT_EQ(interp().run(toInt, {interp().make(dbl(), c.u)})[0].re().toDouble(), c.withNonFinites) << c.name;
        }
    }
}

TEST_F(SignTest, ComplexEdgeCases)
{
    Type* cd = t().complexType(dbl());
    CG::Fcn* sign = callFcn("sign", signCallee().inlined(false), {cd}, cd);
    CG::Fcn* narrowing = callFcn("narrowing", signCallee(), {cd}, t().complexType(sgl()));
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            EXPECT_TRUE(n == "isinf" || n == "isnan") << n;
        }
    }
    double inf = HUGE_VAL;
    double nan = std::nan("");
    // Each part of a unit value on a diagonal, such as (1 + i) / |1 + i|.
    double h = std::sqrt(0.5);
    // For 1.5e308 in both parts the modulus would be about 2.1e308, above the largest double,
    // while halved parts give about 1.06e308 and the same quotient. Infinite parts need their own
    // road because inf / inf is NaN. A NaN part makes both results NaN, even beside an infinity.
    std::vector<qxtest::FloatCase> cases = {
        {"3 + 4i", {{3, 4}}, {0.6, 0.8}, 1},
        {"-2 + 0i takes the real sign", {{-2, 0}}, {-1, 0}},
        {"+0 + 0i", {{0, 0}}, {0, 0}},
        {"0 - 1i", {{0, -1}}, {0, -1}},
        {"an overflowing modulus uses the halved parts", {{1.5e308, 1.5e308}}, {h, h}, 1},
        {"-1e308 + 1e308i", {{-1e308, 1e308}}, {-h, h}, 1},
        // An infinite part gives the unit value of its direction.
        {"inf + 1i", {{inf, 1}}, {1, 0}},
        {"1 - inf i", {{1, -inf}}, {0, -1}},
        {"-inf - 1i keeps the sign of the zero part", {{-inf, -1}}, {-1, -0.0}},
        {"inf + inf i", {{inf, inf}}, {h, h}, 1},
        {"-inf + inf i", {{-inf, inf}}, {-h, h}, 1},
        {"inf + NaN i", {{inf, nan}}, {nan, nan}},
        {"NaN + 1i", {{nan, 1}}, {nan, nan}},
    };
    for (const qxtest::FloatCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), sign, c));
    }
    // The expected parts are single constants because the double 0.6 is not a value the single
    // output can take.
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), narrowing, {"3 + 4i", {{3, 4}}, {0.6f, 0.8f}, 1}));
}

TEST_F(SignTest, ComplexSamplesWithinThreeUlpsOfTheQuotient)
{
    Type* cd = t().complexType(dbl());
    CG::Fcn* sign = callFcn("sign", signCallee(), {cd}, cd);
    lower();
    // A fixed seed makes a failure repeatable with the same standard library; the distributions
    // may draw other values under another one.
    const uint64_t seed = 41;
    std::mt19937_64 random(seed);
    // The parts get independent exponents, so often one dwarfs the other. At most 1e300 each, they
    // leave the modulus finite, though squaring such a part in double would overflow.
    std::uniform_real_distribution<double> exponent(-300, 300);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    for (int n = 0; n < 300; ++n) {
        std::complex<double> u(mantissa(random) * std::pow(10.0, exponent(random)),
                               mantissa(random) * std::pow(10.0, exponent(random)));
        // Where long double has a wider range, the reference avoids overflow and underflow on the
        // way. A quotient such as 1e-200 / 1e200 becomes 0 only in the final conversion to double.
        std::complex<long double> w(u.real(), u.imag());
        std::complex<long double> ref = w / std::abs(w);
        EXPECT_TRUE(
            qxtest::checkFloatCase(interp(), sign, {"sample", {u}, {double(ref.real()), double(ref.imag())}, 3.0}))
            << "seed " << seed;
    }
}

}  // namespace
