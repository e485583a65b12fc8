// Powers: the special cases of real powers with non-finite support, the closed forms of the
// exponents 0.5, -1 and 2, the C library's pow everywhere else; real operands into complex
// results; integer exponents of Gaussian integers against exact integer arithmetic; general
// complex powers against a long-double reference; infinite exponents that must end. abs, sqrt,
// log and hypot are lowered on the way; floor, round, rem, exp, cos, sin, atan2 and the
// non-finite tests and constants stay for the target library.
#include "LoweringHarness.hpp"

#include <cmath>
#include <complex>
#include <random>

#include "CoderCases.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

// Fixture for the power tests. Each test builds its functions with callFcn, then calls lower,
// which replaces the pow calls by their bodies, and only after verifyAll runs them in the
// interpreter. The constructor names the calls to keep first, because lowering has to know them
// before it starts.
class PowerTest : public qxtest::LoweringTest {
protected:
    PowerTest()
    {
        // This list and the names in expectOnlyKeptCalls describe the same thirteen functions.
        // Change both together, or a call kept on purpose is reported as a leftover.
        keepForTargetLibrary({CG::INTRINSIC_FLOOR, CG::INTRINSIC_ROUND, CG::INTRINSIC_REM, CG::INTRINSIC_EXP,
                              CG::INTRINSIC_COS, CG::INTRINSIC_SIN, CG::INTRINSIC_ATAN2, CG::INTRINSIC_ISNAN,
                              CG::INTRINSIC_ISINF, CG::INTRINSIC_ISFINITE, CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF,
                              CG::INTRINSIC_GET_MINUS_INF});
        // Integer powers of complex values run a loop, so the interpreter needs a bound: a loop
        // that does not end then fails the test instead of hanging it. InfiniteAndHugeExponentsEnd
        // depends on this.
        interp().setStepLimit(200000);
    }
    static Callee powCallee() { return Callee::intrinsic(CG::INTRINSIC_POW); }
    Type* cdbl() { return t().complexType(dbl()); }

    // The calls left are those of the target library.
    void expectOnlyKeptCalls()
    {
        // Both scopes are searched because a callee that is not inlined leaves its calls in a
        // utility function, outside the module. The check runs one way: any other name fails, such
        // as a surviving pow or sqrt, but no kept function has to appear.
        for (CG::Scope* scope : {module, utilities}) {
            for (const std::string& n : remainingCallees(scope)) {
                EXPECT_TRUE(n == "floor" || n == "round" || n == "rem" || n == "exp" || n == "cos" || n == "sin" ||
                            n == "atan2" || n == "isnan" || n == "isinf" || n == "isfinite" || n == "getNaN" ||
                            n == "getInf" || n == "getMinusInf")
                    << n;
            }
        }
    }

    // Runs a two-operand function whatever mix of real and complex it takes, so that tests can
    // share one form of call. For a real input type the imaginary part of the operand is dropped,
    // and a real result comes back with imaginary part 0.
    std::complex<double> runComplex(CG::Fcn* aFcn, std::complex<double> aA, std::complex<double> aB)
    {
        auto value = [&](unsigned aIndex, std::complex<double> aValue) {
            CG::Type* type = aFcn->inputType(aIndex);
            return CG::ComplexType::isa(type) ? interp().makeComplex(type, aValue.real(), aValue.imag())
                                              : interp().make(type, aValue.real());
        };
        CG::Value y = interp().run(aFcn, {value(0, aA), value(1, aB)})[0];
        return {y.re().toDouble(), y.isComplex() ? y.im().toDouble() : 0.0};
    }
};

// Runs one table through two shapes of the same callee: an inlined body in double and a utility
// function in single. The expected values are literals since several differ from the C library,
// whose pow gives 1 for NaN^0, 1^NaN and (-1)^-inf.
TEST_F(PowerTest, TheSpecialCasesWithNonFiniteSupport)
{
    CG::Fcn* f = callFcn("f", powCallee(), {dbl(), dbl()}, dbl());
    CG::Fcn* single = callFcn("single", powCallee().inlined(false), {sgl(), sgl()}, sgl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    expectOnlyKeptCalls();
    double nan = std::nan("");
    double inf = HUGE_VAL;
    const std::vector<qxtest::FloatCase> cases = {
        // NaN in either operand, and |a| = 1 with an infinite exponent, give NaN.
        {"NaN^0", {nan, 0.0}, nan},
        {"1^NaN", {1.0, nan}, nan},
        {"1^inf", {1.0, inf}, nan},
        {"(-1)^-inf", {-1.0, -inf}, nan},
        {"2^inf", {2.0, inf}, inf},
        {"2^-inf", {2.0, -inf}, 0.0},
        {"0.5^inf", {0.5, inf}, 0.0},
        {"0.5^-inf", {0.5, -inf}, inf},
        {"(-2)^inf", {-2.0, inf}, inf},
        {"0^-inf", {0.0, -inf}, inf},
        {"inf^0", {inf, 0.0}, 1.0},
        {"(-inf)^-0", {-inf, -0.0}, 1.0},
        {"0^0", {0.0, 0.0}, 1.0},
        {"(-3)^0", {-3.0, 0.0}, 1.0},
        {"3.5^1", {3.5, 1.0}, 3.5},
        {"(-0)^1", {-0.0, 1.0}, -0.0},
        {"4^-1", {4.0, -1.0}, 0.25},
        {"0^-1", {0.0, -1.0}, inf},
        {"(-0)^-1", {-0.0, -1.0}, -inf},
        {"inf^-1", {inf, -1.0}, 0.0},
        {"(-3)^2", {-3.0, 2.0}, 9.0},
        {"1e200^2", {1e200, 2.0}, inf},
        {"4^0.5 through sqrt", {4.0, 0.5}, 2.0},
        {"(-0)^0.5 through sqrt", {-0.0, 0.5}, 0.0},
        {"inf^0.5", {inf, 0.5}, inf},
        {"(-4)^0.5", {-4.0, 0.5}, nan},
        {"(-8)^(1/3)", {-8.0, 1.0 / 3}, nan},
        {"(-inf)^0.5", {-inf, 0.5}, nan},
        {"(-8)^3", {-8.0, 3.0}, -512.0},
        {"(-2)^-3", {-2.0, -3.0}, -0.125},
        {"2^10", {2.0, 10.0}, 1024.0},
    };
    for (const qxtest::FloatCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, c));
        qxtest::FloatCase inSingle = c;
        // The operands as single holds them, widened back to double so that they can be compared
        // with the table's values.
        double a = float(c.inputs[0].real());
        double b = float(c.inputs[1].real());
        if (c.name == "1e200^2") {
            continue;  // 1e200 is infinite in single
        }
        // An operand that single cannot hold exactly changes the question, so the expected value
        // is worked out again from the rounded operands. After the skip above, 1.0 / 3 is the one
        // finite operand in the table that changes; its row stays NaN because the base is negative
        // and the rounded exponent is still no integer.
        if (!qxtest::sameFloat(a, c.inputs[0].real()) || !qxtest::sameFloat(b, c.inputs[1].real())) {
            inSingle.expected = c.name == "(-8)^(1/3)" ? nan : double(std::pow(float(a), float(b)));
        }
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), single, inSingle));
    }
}

// With support off in both the target and the callee, no special case or closed form is built. The
// printed body must be the bare call, so even the exponents 2, 0.5 and -1 go to pow.
TEST_F(PowerTest, WithoutNonFiniteSupportEveryRealPowerIsTheTargetsPow)
{
    ctx->target().supportsNonFinites = false;
    CG::Fcn* f = callFcn("f", powCallee().nonFinites(false), {dbl(), dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(CG::Printer::print(f), "fcn f(double u0, double u1) -> (double y)\n{\n    y = (double)pow(u0, u1);\n}\n");
    double nan = std::nan("");
    // Several pairs are chosen because the answer differs from the table with non-finite support:
    // here 1^NaN and (-1)^inf are 1 and (-inf)^0.5 is +inf, while there all three are NaN.
    for (auto ab : std::vector<std::pair<double, double>>{
             {1.0, nan}, {-1.0, HUGE_VAL}, {-8.0, 1.0 / 3}, {2.0, 0.5}, {0.0, -1.0}, {-HUGE_VAL, 0.5}, {3.0, 2.0}}) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"pow", {ab.first, ab.second}, std::pow(ab.first, ab.second)}));
    }
}

// Checks random operands against the expression each closed form stands for, and against std::pow
// for the other exponents. The three functions differ only in result or exponent type, which
// covers a narrowing result and an int16 exponent.
TEST_F(PowerTest, ClosedFormsAndTheCLibraryElsewhere)
{
    CG::Fcn* f = callFcn("f", powCallee(), {dbl(), dbl()}, dbl());
    CG::Fcn* narrowing = callFcn("narrowing", powCallee(), {dbl(), dbl()}, sgl());
    CG::Fcn* integerExponent = callFcn("integerExponent", powCallee(), {dbl(), integer(16)}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    // The seed goes into the name of each case, so a failure can be repeated with the same
    // operands.
    const uint64_t seed = FxpRef::testSeed();
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> exponent(-20, 20);
    for (int n = 0; n < 500; ++n) {
        double a = FxpRef::randomDouble(random, -1000, 1000);
        double b = exponent(random);
        std::string at = " at " + std::to_string(a) + ", seed " + std::to_string(seed);
        // The base is made non-negative because a negative one under 0.5, or under a fractional b,
        // gives NaN and would test nothing about accuracy.
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"0.5" + at, {std::fabs(a), 0.5}, std::sqrt(std::fabs(a))}));
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"-1" + at, {a, -1.0}, 1.0 / a}));
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"2" + at, {a, 2.0}, a * a}));
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"b" + at, {std::fabs(a), b}, std::pow(std::fabs(a), b)}));
        // With an integer exponent the base may keep its sign. The value stays within -20 to 20,
        // so it also fits the int16 input of integerExponent, and 1000^20 = 1e60 is far from
        // overflow in double.
        double rounded = std::round(b);
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"integer b" + at, {a, rounded}, std::pow(a, rounded)}));
        EXPECT_TRUE(
            qxtest::checkFloatCase(interp(), integerExponent, {"int16 b" + at, {a, rounded}, std::pow(a, rounded)}));
        // The square of a double into single is one product in single.
        EXPECT_TRUE(
            qxtest::checkFloatCase(interp(), narrowing, {"2 into single" + at, {a, 2.0}, double(float(a) * float(a))}));
    }
}

TEST_F(PowerTest, RealOperandsIntoAComplexResult)
{
    // Only the callee's support changes between the passes; the target keeps its own. Both passes
    // add to the same module and lower it again, so the functions need different names.
    for (bool snf : {true, false}) {
        SCOPED_TRACE(snf ? "with non-finite support" : "without");
        CG::Fcn* f = callFcn(snf ? "with" : "without", powCallee().nonFinites(snf).withModes(snf, FXP_ROUND_FLOOR),
                             {dbl(), dbl()}, cdbl());
        lower();
        ASSERT_EQ(verifyAll(), "");
        expectOnlyKeptCalls();
        // A complex result has room for the principal root, 2 e^(i pi/3) = 1 + i sqrt(3), where
        // the same operands with a real result give NaN.
        EXPECT_TRUE(qxtest::closeNormwise(runComplex(f, -8.0, 1.0 / 3), {1.0L, 1.7320508075688772935L}, 0x1p-50L));
        // An integer exponent of a negative base has a real answer, and the imaginary part is
        // expected to be 0 rather than a small remainder of sin(3 pi).
        EXPECT_TRUE(qxtest::closeInUlps(runComplex(f, -2.0, 3.0), {-8.0, 0.0}));
        EXPECT_TRUE(qxtest::closeInUlps(runComplex(f, 2.0, 0.5), {std::sqrt(2.0), 0.0}));
        if (snf) {
            double nan = std::nan("");
            // NaN and infinity belong in the real part alone; the imaginary part stays 0.
            EXPECT_TRUE(qxtest::closeInUlps(runComplex(f, nan, 2.0), {nan, 0.0}));
            EXPECT_TRUE(qxtest::closeInUlps(runComplex(f, -2.0, HUGE_VAL), {HUGE_VAL, 0.0}));
        }
        const uint64_t seed = 23;
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<double> base(-50, 0);
        std::uniform_real_distribution<double> power(-6, 6);
        for (int n = 0; n < 200; ++n) {
            double a = base(random);
            double b = power(random);
            std::complex<long double> ref = std::pow(std::complex<long double>(a, 0), std::complex<long double>(b, 0));
            // For a negative base the result's angle is b times pi, and the rounding error of that
            // angle grows with its size, so the bound does too. For b = -6, q is about 18.85 and
            // the bound about 22.85 * 2^-52, or 5.1e-15.
            long double q = std::fabs(b) * 3.1416L;
            EXPECT_TRUE(qxtest::closeNormwise(runComplex(f, a, b), ref, (q + 4) * 0x1p-52L))
                << a << "^" << b << ", seed " << seed;
        }
    }
}

// Equal parts; the sign of a zero part is the complex product's, not the exact arithmetic's.
::testing::AssertionResult sameValue(std::complex<double> aGot, std::complex<double> aExpected)
{
    // The operator == treats -0 and 0 as equal, which is what lets a zero of either sign pass. A
    // NaN part fails, even against NaN.
    if (aGot.real() == aExpected.real() && aGot.imag() == aExpected.imag()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << aGot << ", expected " << aExpected;
}

// An exact Gaussian integer and its powers.
struct Gaussian {
    // 128 bits leave room for one step past the test's limit: the squared norm stays below 2^104
    // inside the loop, and one more factor of at most 9^2 + 9^2 = 162 keeps it below 2^112.
    __int128 re;
    __int128 im;
    Gaussian operator*(const Gaussian& aOther) const
    {
        return {re * aOther.re - im * aOther.im, re * aOther.im + im * aOther.re};
    }
};

TEST_F(PowerTest, IntegerExponentsOfGaussianIntegersAreExact)
{
    CG::Fcn* realExponent = callFcn("realExponent", powCallee(), {cdbl(), dbl()}, cdbl());
    CG::Fcn* complexExponent = callFcn("complexExponent", powCallee().inlined(false), {cdbl(), cdbl()}, cdbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    expectOnlyKeptCalls();
    // The examples: (1 + i)^3 = -2 + 2i by the loop, (1 + i)^-2 = -0.5i, and a square without it.
    EXPECT_TRUE(qxtest::closeInUlps(runComplex(realExponent, {1, 1}, 3.0), {-2, 2}));
    EXPECT_TRUE(qxtest::closeInUlps(runComplex(realExponent, {1, 1}, -2.0), {0, -0.5}));
    EXPECT_TRUE(qxtest::closeInUlps(runComplex(complexExponent, {2, -3}, {2, 0}), {-5, -12}));
    const uint64_t seed = 29;
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> part(-9, 9);
    // Every product of the squaring loop is exact while |a|^k < 2^52; 1 / r takes |r|^2 < 2^53.
    const __int128 productLimit = __int128(1) << 104;
    const __int128 inverseLimit = __int128(1) << 53;
    for (int n = 0; n < 300; ++n) {
        Gaussian a{part(random), part(random)};
        // A zero imaginary part would make the operands real in value, and those take the real
        // power instead of the complex one. The replacement also rules out a = 0, so the norm is
        // at least 1 and the inverse exists.
        if (a.im == 0) {
            a.im = 1;
        }
        __int128 norm = a.re * a.re + a.im * a.im;
        // At the top of each round r is a^k and normPower is |r|^2. The body advances r and the
        // loop header advances normPower, so both must move by exactly one factor per round.
        Gaussian r{1, 0};
        __int128 normPower = 1;  // |a|^(2k)
        // The limit on k matters for small norms: for a = i, normPower stays 1 and would never
        // reach productLimit. For the largest norm, 162, the other condition stops the loop after
        // k = 14.
        for (int k = 0; k <= 40 && normPower < productLimit; ++k, normPower *= norm) {
            std::complex<double> u(double(a.re), double(a.im));
            std::string what = "(" + std::to_string(int(a.re)) + ", " + std::to_string(int(a.im)) + ")^" +
                               std::to_string(k) + ", seed " + std::to_string(seed);
            // The conversion loses nothing, since |r| is below 2^52 here. That is why the
            // comparison can ask for equality instead of a tolerance.
            std::complex<double> expected(double(r.re), double(r.im));
            EXPECT_TRUE(sameValue(runComplex(realExponent, u, double(k)), expected)) << what;
            EXPECT_TRUE(sameValue(runComplex(complexExponent, u, {double(k), 0}), expected)) << what;
            // 1 / r: each part the correctly rounded quotient of exact integers while |r|^2 < 2^53.
            __int128 den = normPower;
            // The reference is 1 / r = conj(r) / |r|^2, hence the minus sign on r.im below. For r
            // = 1 + i, den is 2 and the inverse 0.5 - 0.5i. The limit also keeps the casts to
            // int64_t in range.
            if (k > 0 && den < inverseLimit) {
                std::complex<double> inverse(FxpRef::nearest<double>(FxpRef::Exact{FxpRef::BigInt(int64_t(r.re)),
                                                                                   FxpRef::BigInt(int64_t(den))}),
                                             FxpRef::nearest<double>(FxpRef::Exact{FxpRef::BigInt(int64_t(-r.im)),
                                                                                   FxpRef::BigInt(int64_t(den))}));
                EXPECT_TRUE(sameValue(runComplex(realExponent, u, -double(k)), inverse)) << "inverse of " << what;
            }
            r = r * a;
        }
    }
}

// Covers the three signatures with a complex operand, each against std::pow in long double. All of
// them must agree on the principal branch, also for a real base that is negative.
TEST_F(PowerTest, GeneralComplexPowersAgainstALongDoubleReference)
{
    CG::Fcn* both = callFcn("both", powCallee(), {cdbl(), cdbl()}, cdbl());
    CG::Fcn* realBase = callFcn("realBase", powCallee().inlined(false), {dbl(), cdbl()}, cdbl());
    CG::Fcn* realExponent = callFcn("realExponent", powCallee(), {cdbl(), dbl()}, cdbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    expectOnlyKeptCalls();
    // Real operands with a real power stay real.
    EXPECT_TRUE(qxtest::closeInUlps(runComplex(both, {2, 0}, {0.5, 0}), {std::pow(2.0, 0.5), 0}));
    const uint64_t seed = 31;
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> part(-10, 10);
    for (int n = 0; n < 300; ++n) {
        std::complex<double> a(part(random), part(random));
        // Dividing by 3 keeps the exponent's parts within about 3.4, so the results stay far from
        // overflow and the relative bound of 1e-13 is meaningful.
        std::complex<double> b(part(random) / 3, part(random) / 3);
        std::complex<long double> la(a.real(), a.imag());
        std::complex<long double> lb(b.real(), b.imag());
        std::string what = "seed " + std::to_string(seed);
        EXPECT_TRUE(qxtest::closeNormwise(runComplex(both, a, b), std::pow(la, lb), 1e-13L))
            << a << "^" << b << ", " << what;
        EXPECT_TRUE(qxtest::closeNormwise(runComplex(realBase, a.real(), b),
                                          std::pow(std::complex<long double>(a.real(), 0), lb), 1e-13L))
            << a.real() << "^" << b << ", " << what;
        EXPECT_TRUE(qxtest::closeNormwise(runComplex(realExponent, a, b.real()),
                                          std::pow(la, std::complex<long double>(b.real(), 0)), 1e-13L))
            << a << "^" << b.real() << ", " << what;
    }
}

// An infinite exponent is no integer: the squaring loop would never end on it.
TEST_F(PowerTest, InfiniteAndHugeExponentsEnd)
{
    double inf = HUGE_VAL;
    double nan = std::nan("");
    for (bool snf : {true, false}) {
        SCOPED_TRACE(snf ? "with non-finite support" : "without");
        if (!snf) {
            // The setting stays off for the rest of the test, so the pass with support has to come
            // first.
            ctx->target().supportsNonFinites = false;
        }
        Callee callee = powCallee().nonFinites(snf).withModes(snf, FXP_ROUND_FLOOR);
        CG::Fcn* f = callFcn(snf ? "with" : "without", callee, {cdbl(), cdbl()}, cdbl());
        CG::Fcn* g = callFcn(snf ? "withReal" : "withoutReal", callee, {cdbl(), dbl()}, cdbl());
        lower();
        ASSERT_EQ(verifyAll(), "");
        for (std::complex<double> a : {std::complex<double>(1, 1), {0.5, -0.25}, {2, 0}, {-3, 0}, {0, 0}}) {
            // The value 1e300 is finite and an integer, as every double of that size is, so a test
            // for integers alone does not keep it out of the loop. Only the end of each run is
            // checked here, not its value.
            for (double b : {inf, -inf, 1e300, -1e300, nan}) {
                EXPECT_NO_THROW(runComplex(f, a, {b, 0})) << a << "^" << b;
                EXPECT_NO_THROW(runComplex(g, a, b)) << a << "^" << b;
            }
        }
        // A real base under a real infinite power is the real power.
        EXPECT_TRUE(qxtest::closeInUlps(runComplex(g, {2, 0}, inf), {inf, 0}));
        EXPECT_TRUE(qxtest::closeInUlps(runComplex(g, {0.5, 0}, inf), {0, 0}));
    }
}

}  // namespace

namespace {

// The bodies take their operation type from the operands; a record's type only names the
// utility function.
TEST_F(PowerTest, WithAndWithoutAnAlgorithmRecord)
{
    // The two callees differ only in the operation type of the record. Neither is inlined, so each
    // leaves a utility function whose name can be compared.
    CG::Fcn* plain = callFcn("plain", powCallee().inlined(false), {dbl(), dbl()}, dbl());
    CG::Fcn* recorded = callFcn("recorded", powCallee().inlined(false).withOperationType(sgl()), {dbl(), dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    // Two symbols show that the callees did not share one utility function, although their bodies
    // compute the same.
    EXPECT_EQ(utilities->numSymbols(), 2u);
    EXPECT_STRNE(onlyCall(plain)->calleeFcn()->name(), onlyCall(recorded)->calleeFcn()->name());
    for (CG::Fcn* f : {plain, recorded}) {
        // The single type in the record must not reach the arithmetic: 0.1^0.3 computed in single
        // would already differ from the double result at around the eighth digit.
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"0.1^0.3", {0.1, 0.3}, std::pow(0.1, 0.3)}));
        // The special cases must be present in both bodies, with the record and without it.
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"2^inf", {2.0, HUGE_VAL}, HUGE_VAL}));
    }
}

}  // namespace
