// Signed powers: -(-u1)^u2 for a negative u1 and a fractional u2, u1^u2 otherwise, bit-exact
// against the C library's pow (kept for the target library); operands and results of other
// types than the floating operation type are cast.
#include "LoweringHarness.hpp"

#include <cmath>
#include <random>

namespace {

using CG::Type;
using qxtest::Callee;

class SignedPowTest : public qxtest::LoweringTest {
protected:
    // With pow left as a library call, the results can be compared with std::pow without a
    // tolerance. ThroughTheLoweredPower takes this back for pow.
    SignedPowTest() { keepForTargetLibrary({CG::INTRINSIC_POW, CG::INTRINSIC_FLOOR}); }
    static Callee signedPowCallee() { return Callee::algorithm(CG::SIGNEDPOW); }
};

// The reference for the double samples. A fractional exponent lies above its floor, also below
// zero: -0.5 > -1. Integers, infinities and NaN fail that test and go to the plain power, as does
// a base of -0, which is not below zero.
double signedPow(double aU1, double aU2)
{
    return aU1 < 0 && aU2 > std::floor(aU2) ? -std::pow(-aU1, aU2) : std::pow(aU1, aU2);
}

TEST_F(SignedPowTest, AgainstTheCLibrary)
{
    CG::Fcn* f = callFcn("f", signedPowCallee(), {dbl(), dbl()}, dbl());
    CG::Fcn* shared = callFcn("shared", signedPowCallee().inlined(false), {sgl(), sgl()}, sgl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            EXPECT_TRUE(n == "pow" || n == "floor") << n;
        }
    }
    double nan = std::nan("");
    // A plain pow of -8 and 1/3 would be NaN; the flipped road gives -pow(8, 1/3). The double
    // nearest 1/3 is slightly too small, but the power still rounds to exactly 2.
    std::vector<qxtest::FloatCase> cases = {{"(-8)^(1/3)", {-8.0, 1.0 / 3}, -2.0},
                                            {"(-2)^2 is a plain power", {-2.0, 2.0}, 4.0},
                                            {"(-2)^3", {-2.0, 3.0}, -8.0},
                                            {"(-2)^-0.5", {-2.0, -0.5}, -std::pow(2.0, -0.5)},
                                            {"(-0)^0.5", {-0.0, 0.5}, std::pow(-0.0, 0.5)},
                                            {"(-inf)^0.5", {-HUGE_VAL, 0.5}, -HUGE_VAL},
                                            {"NaN^0.5", {nan, 0.5}, nan},
                                            {"(-1)^NaN", {-1.0, nan}, std::pow(-1.0, nan)}};
    for (const qxtest::FloatCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, c));
    }
    const uint64_t seed = 37;
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> base(-100, 100);
    std::uniform_real_distribution<double> power(-8, 8);
    for (int n = 0; n < 500; ++n) {
        double u1 = base(random);
        // A random real exponent is hardly ever an integer, so every fourth one is rounded;
        // otherwise negative bases would almost never take the plain power.
        double u2 = n % 4 == 0 ? std::round(power(random)) : power(random);
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"sample, seed 37", {u1, u2}, signedPow(u1, u2)}));
        float s1 = float(u1);
        float s2 = float(u2);
        // Written out in float instead of calling signedPow, which would compute in double and
        // round afterwards. The branch is decided on the rounded s2, which can be an integer where
        // u2 is not.
        float expected = s1 < 0 && s2 > std::floor(s2) ? -std::pow(-s1, s2) : std::pow(s1, s2);
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), shared, {"single sample, seed 37", {s1, s2}, expected}));
    }
}

TEST_F(SignedPowTest, OperandsAndResultsOfOtherTypesAreCast)
{
    // single operands into a double y: the power in double; double operands into single: the
    // power in double, then one rounding; integer operands into double.
    CG::Fcn* wider = callFcn("wider", signedPowCallee(), {sgl(), sgl()}, dbl());
    CG::Fcn* narrower = callFcn("narrower", signedPowCallee(), {dbl(), dbl()}, sgl());
    CG::Fcn* integers = callFcn("integers", signedPowCallee(), {integer(16), integer(16)}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), wider, {"(-8)^0.5f", {-8.0, 0.5}, -std::sqrt(8.0)}));
    // The expected value follows the same steps: the power in double, then a single rounding to
    // float.
    EXPECT_TRUE(
        qxtest::checkFloatCase(interp(), narrower, {"(-3)^0.1", {-3.0, 0.1}, double(float(-std::pow(3.0, 0.1)))}));
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), integers, {"(-3)^3", {-3.0, 3.0}, -27.0}));
    // The result 0.5 shows that the operands are cast before the power; integer arithmetic could
    // not give it.
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), integers, {"2^-1", {2.0, -1.0}, 0.5}));
}

TEST_F(SignedPowTest, ThroughTheLoweredPower)
{
    // pow lowered too: its special cases and sqrt for 0.5 on the way to the target's pow.
    ctx->intrinsicDefaults(CG::INTRINSIC_POW).hasTflImpl = false;
    // Added to the names kept by the constructor, and set before lower() so that the lowered body
    // of pow may keep these calls.
    keepForTargetLibrary({CG::INTRINSIC_ISNAN, CG::INTRINSIC_ISINF, CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF});
    CG::Fcn* f = callFcn("f", signedPowCallee(), {dbl(), dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            // Unlike in AgainstTheCLibrary, pow is not accepted here, so a call left under that
            // name fails the test.
            EXPECT_TRUE(n == "floor" || n == "isnan" || n == "isinf" || n == "getNaN" || n == "getInf") << n;
        }
    }
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"(-8)^(1/3)", {-8.0, 1.0 / 3}, -2.0}));
    // The sign is flipped before the power is taken, so the square root sees 9 and not -9. In the
    // next case the exponent 2 is an integer, and the base stays -3.
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"(-9)^0.5 through sqrt", {-9.0, 0.5}, -3.0}));
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"(-3)^2 through a * a", {-3.0, 2.0}, 9.0}));
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"5^-1 through 1 / a", {5.0, -1.0}, 0.2}));
}

}  // namespace
