// Logarithms, natural and base 10: the real one through the target's log (bit-exact against the
// C library) with and without non-finite support, negative reals into complex results, and
// complex values against a long-double reference; the modulus of a complex value goes through
// abs, hypot and sqrt to the end of the road, atan2 and isinf stay for the target library.
#include "LoweringHarness.hpp"

#include <cmath>
#include <complex>
#include <random>

#include "tfl/TflFacade.hpp"
#include "tfl/TflTarget.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

class LogarithmTest : public qxtest::LoweringTest {
protected:
    LogarithmTest()
    {
        keepForTargetLibrary({CG::INTRINSIC_ATAN2, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN, CG::INTRINSIC_GET_NAN,
                              CG::INTRINSIC_GET_MINUS_INF});
    }
    static Callee logCallee(bool aBase10)
    {
        return Callee::intrinsic(aBase10 ? CG::INTRINSIC_LOG10 : CG::INTRINSIC_LOG);
    }
    void expectOnlyKeptCalls()
    {
        for (CG::Scope* scope : {module, utilities}) {
            for (const std::string& n : remainingCallees(scope)) {
                EXPECT_TRUE(n == "atan2" || n == "isinf" || n == "isnan" || n == "getNaN" || n == "getMinusInf") << n;
            }
        }
    }
};

// The real logarithm of each flavour and setting: the C library's, except that non-finite
// support gives -inf for both zeros and NaN below zero by its own constants.
TEST_F(LogarithmTest, RealValuesWithAndWithoutNonFiniteSupport)
{
    double values[] = {4.0, 1.0, 0.5, 1e-310, 1e308, 0.0, -0.0, -1.0, HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (bool base10 : {false, true}) {
        for (bool snf : {true, false}) {
            SCOPED_TRACE(std::string(base10 ? "log10" : "log") + (snf ? " with" : " without") + " non-finite support");
            CG::MathModes modes(snf ? OVERFLOW_MODE_WRAP : OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR);
            Callee callee = logCallee(base10).nonFinites(snf).withModes(modes.getOverflowMode(),
                                                                        modes.getRoundingMode());
            std::string name = std::string("f") + (base10 ? "10" : "") + (snf ? "s" : "");
            CG::Fcn* f = callFcn(name.c_str(), callee, {dbl()}, dbl());
            CG::Fcn* single = callFcn((name + "f").c_str(), callee.inlined(false), {sgl()}, sgl());
            lower();
            ASSERT_EQ(verifyAll(), "");
            for (double u : values) {
                double expected = base10 ? std::log10(u) : std::log(u);
                float uf = float(u);
                double expectedF = base10 ? std::log10(uf) : std::log(uf);
                if (snf && u == 0) {
                    expected = expectedF = -HUGE_VAL;
                }
                EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {std::to_string(u), {u}, expected}));
                EXPECT_TRUE(qxtest::checkFloatCase(interp(), single, {std::to_string(uf), {u}, expectedF}));
            }
        }
    }
}

TEST_F(LogarithmTest, NegativeRealsIntoComplexResults)
{
    Type* cd = t().complexType(dbl());
    CG::Fcn* natural = callFcn("natural", logCallee(false), {dbl()}, cd);
    CG::Fcn* base10 = callFcn("base10", logCallee(true).inlined(false), {dbl()}, cd);
    lower();
    ASSERT_EQ(verifyAll(), "");
    expectOnlyKeptCalls();
    long double pi = 3.141592653589793238462643383279502884L;
    long double ln10 = 2.302585092994045684017991454684364208L;
    double piOverLn10 = double(pi / ln10);
    std::vector<std::pair<double, double>> cases = {
        {-1.0, 0.0}, {-8.0, std::log(8.0)}, {2.0, std::log(2.0)}, {-1e-300, std::log(1e-300)}};
    for (const auto& c : cases) {
        double angle = c.first < 0 ? M_PI : 0.0;
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), natural, {"natural", {c.first}, {c.second, angle}}));
        double re10 = std::log10(std::fabs(c.first));
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), base10,
                                           {"base 10", {c.first}, {re10, c.first < 0 ? piOverLn10 : 0.0}, 1}));
    }
}

TEST_F(LogarithmTest, TheTargetsConstantOfLn10)
{
    // A target constant that differs from ln 10 shows where it is read: the angle pi is divided
    // by it.
    CG::Var* ln10 = ctx->newVar(ctx->intern("target_ln10"), dbl(), CG::Var::GLOBAL, 0, nullptr);
    module->addSymbol(ln10);
    CG::TflTarget::of(ctx.get()).addConstantVar(CG::TflFacade::TFL_LN10, dbl(), ln10);
    CG::Fcn* f = callFcn("f", logCallee(true), {dbl()}, t().complexType(dbl()));
    lower();
    ASSERT_EQ(verifyAll(), "");
    interp().setGlobal(ln10, interp().make(dbl(), 2.0));
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"-100", {-100.0}, {2.0, M_PI / 2}}));
}

// Components within max(3 ulps, 4 2^-53) of a long-double reference, an ulp taken as 2^-52 of
// the value (the modulus carries the error of hypot); the angle is the target's atan2, divided
// by ln 10 for base 10.
::testing::AssertionResult closeToLog(std::complex<double> aGot, std::complex<long double> aExpected, bool aBase10)
{
    auto close = [](double aGotPart, long double aPart, long double aUlps, long double aFloor) {
        long double error = std::fabs(static_cast<long double>(aGotPart) - aPart);
        return error <= std::max(aUlps * 0x1p-52L * std::fabs(aPart), aFloor);
    };
    if (close(aGot.real(), aExpected.real(), 3, 4 * 0x1p-53L) &&
        close(aGot.imag(), aExpected.imag(), aBase10 ? 2 : 1, 0x1p-1074L)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << aGot << ", expected (" << double(aExpected.real()) << ","
                                         << double(aExpected.imag()) << ")";
}

std::complex<double> runComplex(CG::Interpreter& aInterp, CG::Fcn* aFcn, std::complex<double> aU)
{
    CG::Value y = aInterp.run(aFcn, {aInterp.makeComplex(aFcn->inputType(0), aU.real(), aU.imag())})[0];
    return {y.re().toDouble(), y.im().toDouble()};
}

TEST_F(LogarithmTest, ComplexValuesAgainstALongDoubleReference)
{
    Type* cd = t().complexType(dbl());
    long double ln10 = 2.302585092994045684017991454684364208L;
    for (bool snf : {true, false}) {
        SCOPED_TRACE(snf ? "with non-finite support" : "without");
        CG::Fcn* natural = callFcn("natural", logCallee(false).nonFinites(snf).withModes(snf, FXP_ROUND_FLOOR), {cd},
                                   cd);
        CG::Fcn* base10 = callFcn("base10", logCallee(true).nonFinites(snf).withModes(snf, FXP_ROUND_FLOOR), {cd}, cd);
        lower();
        ASSERT_EQ(verifyAll(), "");
        expectOnlyKeptCalls();
        const uint64_t seed = 17;
        std::mt19937_64 random(seed);
        std::uniform_real_distribution<double> exponent(-300, 300);
        std::uniform_real_distribution<double> mantissa(-1, 1);
        for (int n = 0; n < 300; ++n) {
            double scale = std::pow(10.0, n % 3 == 0 ? exponent(random) : 0.0);
            std::complex<double> u(mantissa(random) * scale, mantissa(random) * scale);
            std::complex<long double> ref = std::log(std::complex<long double>(u.real(), u.imag()));
            EXPECT_TRUE(closeToLog(runComplex(interp(), natural, u), ref, false)) << u << ", seed " << seed;
            EXPECT_TRUE(closeToLog(runComplex(interp(), base10, u), ref / ln10, true)) << u << ", seed " << seed;
        }
        // An overflowing modulus: log |u / 2| + ln 2 with non-finite support, infinity without.
        std::complex<double> huge(1.5e308, 1.5e308);
        std::complex<long double> ref = std::log(std::complex<long double>(huge.real(), huge.imag()));
        if (snf) {
            EXPECT_TRUE(closeToLog(runComplex(interp(), natural, huge), ref, false));
            EXPECT_TRUE(closeToLog(runComplex(interp(), base10, huge), ref / ln10, true));
        } else {
            EXPECT_EQ(runComplex(interp(), natural, huge).real(), HUGE_VAL);
        }
        CG::cg_fcn_destroy(natural);
        CG::cg_fcn_destroy(base10);
        interp().forgetPreparedFunctions();
    }
}

// Signed zeros, infinities and NaN with and without non-finite support. With it, a value on the
// real axis takes the real logarithm of its real part (-0 is not below zero, so its angle is 0);
// without, every value takes log |u| and atan2(ui, ur).
TEST_F(LogarithmTest, ComplexEdgeCasesWithAndWithoutNonFiniteSupport)
{
    struct Case {
        const char* name;
        std::complex<double> u;
        std::complex<double> with;
        std::complex<double> without;
    };
    double inf = HUGE_VAL;
    double nan = std::nan("");
    const Case cases[] = {
        {"1 + 0i", {1, 0}, {0, 0}, {0, 0}},
        {"-1 + 0i", {-1, 0}, {0, M_PI}, {0, M_PI}},
        {"-1 - 0i", {-1, -0.0}, {0, -M_PI}, {0, -M_PI}},
        {"0 + 0i", {0, 0}, {-inf, 0}, {-inf, 0}},
        {"-0 + 0i", {-0.0, 0}, {-inf, 0}, {-inf, M_PI}},
        {"inf + 0i", {inf, 0}, {inf, 0}, {inf, 0}},
        {"-inf + 0i", {-inf, 0}, {inf, M_PI}, {inf, M_PI}},
        {"NaN + 0i", {nan, 0}, {nan, 0}, {nan, nan}},
        {"1 + inf i", {1, inf}, {inf, M_PI / 2}, {inf, M_PI / 2}},
        {"0 + 1i", {0, 1}, {0, M_PI / 2}, {0, M_PI / 2}},
        // Without, hypot sees no NaN: 1 and NaN are neither below nor above each other, the
        // equal-magnitude branch gives 1 sqrt(2).
        {"1 + NaN i", {1, nan}, {nan, nan}, {std::log(std::sqrt(2.0)), nan}},
    };
    Type* cd = t().complexType(dbl());
    for (bool snf : {true, false}) {
        SCOPED_TRACE(snf ? "with non-finite support" : "without");
        // The callees that the bodies make are shared per signature and modes: the two settings
        // differ in their modes.
        ctx->target().supportsNonFinites = snf;
        CG::Fcn* f = callFcn(snf ? "with" : "without", logCallee(false).nonFinites(snf).withModes(snf, FXP_ROUND_FLOOR),
                             {cd}, cd);
        lower();
        ASSERT_EQ(verifyAll(), "");
        for (const Case& c : cases) {
            EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {c.name, {c.u}, snf ? c.with : c.without}));
        }
    }
}

}  // namespace
