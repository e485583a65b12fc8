// Remainder and modulus end to end: every pair of 8-bit integers against exact integer
// arithmetic in every rounding mode the call may carry, fixed-point formats with fraction bits
// against exact stored-integer arithmetic, mixed operand types, and the floating-point bodies
// of every configuration against their formulas and the C library's fmod. fmod, floor, fix,
// round, abs, isfinite and the NaN constant are kept for the target library, so the
// interpreter's host functions compute them.
#include "LoweringHarness.hpp"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>

namespace {

using CG::Type;
using qxtest::Callee;

class RemainderTest : public qxtest::LoweringTest {
protected:
    RemainderTest()
    {
        for (CG::Intrinsic kept : {CG::INTRINSIC_FMOD, CG::INTRINSIC_FLOOR, CG::INTRINSIC_FIX, CG::INTRINSIC_ROUND,
                                   CG::INTRINSIC_ABS, CG::INTRINSIC_ISFINITE, CG::INTRINSIC_GET_NAN}) {
            ctx->intrinsicDefaults(kept).hasTflImpl = true;
        }
    }
};

// Exact references on stored integers of one scaling: rem truncates the quotient, mod floors
// it; a zero divisor gives 0 (rem) or the dividend (mod).
int64_t exactRem(int64_t a, int64_t b) { return b == 0 ? 0 : a - b * (a / b); }
int64_t exactMod(int64_t a, int64_t b)
{
    if (b == 0) {
        return a;
    }
    int64_t r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// One exhaustive 8-bit case: rem or mod, signed or unsigned, the rounding mode of the call.
struct EightBitCase {
    bool isMod;
    bool isSigned;
    int rounding;
};

std::string eightBitName(const ::testing::TestParamInfo<EightBitCase>& aInfo)
{
    const EightBitCase& c = aInfo.param;
    return std::string(c.isMod ? "mod" : "rem") + (c.isSigned ? "_int8" : "_uint8") + "_r" + std::to_string(c.rounding);
}

void PrintTo(const EightBitCase& aCase, std::ostream* aOut)
{
    *aOut << (aCase.isMod ? "mod" : "rem") << (aCase.isSigned ? " int8" : " uint8") << " rounding " << aCase.rounding;
}

class EightBitRemainder : public RemainderTest, public ::testing::WithParamInterface<EightBitCase> {};

// Divisor 0 and INT_MIN / -1 included; mod floors and rem truncates whatever the call's rounding.
TEST_P(EightBitRemainder, EveryPairMatchesExactIntegerArithmetic)
{
    const EightBitCase& c = GetParam();
    Type* t = integer(8, c.isSigned);
    Callee callee = Callee::intrinsic(c.isMod ? CG::INTRINSIC_MOD : CG::INTRINSIC_REM).withModes(OVERFLOW_MODE_WRAP, c.rounding);
    CG::Fcn* f = callFcn("r", callee.inlined(false), {t, t}, t);
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(sweepStoredPairs(f, c.isMod ? exactMod : exactRem));
}

INSTANTIATE_TEST_SUITE_P(EightBit, EightBitRemainder,
                         ::testing::Values(EightBitCase{false, true, FXP_ROUND_FLOOR}, EightBitCase{false, true, FXP_ROUND_NEAREST},
                                           EightBitCase{true, true, FXP_ROUND_ZERO}, EightBitCase{true, true, FXP_ROUND_NEAREST},
                                           EightBitCase{false, false, FXP_ROUND_FLOOR}, EightBitCase{true, false, FXP_ROUND_ZERO}),
                         eightBitName);

TEST_F(RemainderTest, QuickPairsOfSixteenBitIntegers)
{
    Type* s16 = integer(16);
    CG::Fcn* rem = callFcn("rem", Callee::intrinsic(CG::INTRINSIC_REM).withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST),
                           {s16, s16}, s16);
    CG::Fcn* mod = callFcn("mod", Callee::intrinsic(CG::INTRINSIC_MOD).withModes(OVERFLOW_MODE_WRAP, FXP_ROUND_CEIL),
                           {s16, s16}, s16);
    lower();
    ASSERT_EQ(verifyAll(), "");
    qxtest::StoredSweep sampled;
    sampled.samples = 3000;
    EXPECT_TRUE(sweepStoredPairs(rem, exactRem, sampled));
    EXPECT_TRUE(sweepStoredPairs(mod, exactMod, sampled));
    for (CG::Fcn* f : {rem, mod}) {
        EXPECT_EQ(runStored(f, {INT16_MIN, -1}), 0) << f->name();
        EXPECT_EQ(runStored(f, {0, 0}), 0) << f->name();
    }
    EXPECT_EQ(runStored(rem, {-32768, 0}), 0);
    EXPECT_EQ(runStored(mod, {-32768, 0}), -32768);
}

TEST_F(RemainderTest, FixedPointWithFractionBitsTakesAnIntegerQuotient)
{
    // mod(7, 3) is 1 in s16En4, not the residue of a fractional quotient.
    Type* s16En4 = fix(true, 16, 4);
    CG::Fcn* mod = callFcn("mod", Callee::intrinsic(CG::INTRINSIC_MOD), {s16En4, s16En4}, s16En4);
    CG::Fcn* rem = callFcn("rem", Callee::intrinsic(CG::INTRINSIC_REM), {s16En4, s16En4}, s16En4);
    // Operands of two scalings compare in a type that holds both: s16En4 and s8En6 in s18En6.
    Type* s8En6 = fix(true, 8, 6);
    CG::Fcn* mixed = callFcn("mixed", Callee::intrinsic(CG::INTRINSIC_MOD), {s16En4, s8En6}, fix(true, 18, 6));
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(mod, {7, 3}), 1.0);
    EXPECT_EQ(runDouble(mod, {-7, 3}), 2.0);
    EXPECT_EQ(runDouble(rem, {-7, 3}), -1.0);
    EXPECT_EQ(runDouble(mod, {5.5, -1.25}), -0.75);
    EXPECT_EQ(runDouble(rem, {5.5, -1.25}), 0.5);
    qxtest::StoredSweep sampled;
    sampled.samples = 3000;
    EXPECT_TRUE(sweepStoredPairs(mod, exactMod, sampled));
    EXPECT_TRUE(sweepStoredPairs(rem, exactRem, sampled));
    // u1 in units of 2^-4 is 4 u1 in units of 2^-6.
    EXPECT_TRUE(sweepStoredPairs(mixed, [](int64_t a, int64_t b) { return exactMod(4 * a, b); }, sampled));
}

TEST_F(RemainderTest, MixedOperandTypesComputeInATypeThatHoldsBoth)
{
    // In int8 the dividend 1000 would wrap to -24 and give -3.
    CG::Fcn* rem = callFcn("rem", Callee::intrinsic(CG::INTRINSIC_REM), {integer(32), integer(8)}, integer(8));
    CG::Fcn* mod = callFcn("mod", Callee::intrinsic(CG::INTRINSIC_MOD), {integer(8, false), integer(16)}, integer(16));
    // An operation type from the record is kept: the dividend is read in int8.
    CG::Fcn* recorded = callFcn("recorded", Callee::intrinsic(CG::INTRINSIC_REM).withOperationType(integer(8)),
                                {integer(32), integer(8)}, integer(8));
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runStored(rem, {1000, 7}), 6);
    EXPECT_EQ(runStored(rem, {-1000, 7}), -6);
    EXPECT_EQ(runStored(mod, {250, -7}), -2);
    EXPECT_EQ(runStored(recorded, {1000, 7}), -3);
}

// The floating-point bodies as the coder builds them, in host arithmetic of type Real.
template <typename Real>
Real formula(bool aIsMod, int aConfig, bool aSnf, Real u1, Real u2)
{
    const Real eps = sizeof(Real) == 4 ? Real(1.1920928955078125e-7) : Real(2.220446049250313e-16);
    auto nearInteger = [&](Real q) { return std::fabs(q - std::round(q)) <= eps * std::fabs(q); };
    bool finite = std::isfinite(u1) && std::isfinite(u2);
    Real nan = std::numeric_limits<Real>::quiet_NaN();
    if (aIsMod) {
        if (u2 == 0) {
            return u1;
        }
        if (aSnf && !finite) {
            return nan;
        }
    } else if (aConfig == 0) {
        if (aSnf && !finite) {
            return nan;
        }
        if (u2 != 0 && u2 != std::trunc(u2)) {
            return nearInteger(u1 / u2) ? Real(0) : std::fmod(u1, u2);
        }
        return std::fmod(u1, u2);
    } else if (aSnf && (u2 == 0 || !finite)) {
        return nan;
    }
    Real q = u1 / u2;
    Real whole = aIsMod ? std::floor(q) : std::trunc(q);
    if (u2 <= std::floor(u2)) {
        return u1 - whole * u2;
    }
    return nearInteger(q) ? Real(0) : (q - whole) * u2;
}

// One floating-point configuration of rem or mod.
struct FloatConfig {
    bool isMod;
    int config;
    bool snf;
    bool single;
};

std::string floatName(const ::testing::TestParamInfo<FloatConfig>& aInfo)
{
    const FloatConfig& c = aInfo.param;
    return std::string(c.isMod ? "mod" : "rem") + "_config" + std::to_string(c.config) + (c.snf ? "_snf" : "") +
           (c.single ? "_single" : "_double");
}

void PrintTo(const FloatConfig& aCase, std::ostream* aOut)
{
    *aOut << (aCase.isMod ? "mod" : "rem") << " configuration " << aCase.config << (aCase.snf ? " with" : " without")
          << " non-finite support" << (aCase.single ? ", single" : ", double");
}

class FloatRemainder : public RemainderTest, public ::testing::WithParamInterface<FloatConfig> {
protected:
    CG::Fcn* lowered()
    {
        const FloatConfig& c = GetParam();
        Type* t = c.single ? sgl() : dbl();
        CG::Fcn* f = callFcn("r", Callee::intrinsic(c.isMod ? CG::INTRINSIC_MOD : CG::INTRINSIC_REM).nonFinites(c.snf),
                             {t, t}, t);
        qxtest::EntryFlags flags;
        lower(c.config == 1 ? flags.designVerification() : c.config == 2 ? flags.plc() : flags);
        EXPECT_EQ(verifyAll(), "");
        return f;
    }
    double expected(double u1, double u2) const
    {
        const FloatConfig& c = GetParam();
        return c.single ? formula<float>(c.isMod, c.config, c.snf, float(u1), float(u2))
                        : formula<double>(c.isMod, c.config, c.snf, u1, u2);
    }
};

TEST_P(FloatRemainder, SpecialCasesFollowTheFormula)
{
    CG::Fcn* f = lowered();
    const FloatConfig& c = GetParam();
    double inf = HUGE_VAL;
    const double pairs[][2] = {{-7, 3}, {7, -3}, {0.3, 0.1}, {5, 0}, {-6, 3}, {5, -1.5}, {5, 2}, {1e300, 0.3},
                               {inf, 3}, {inf, 0}, {3, inf}, {std::nan(""), 2}, {2.5, std::nan("")}, {-0.0, 2}};
    for (const auto& p : pairs) {
        if (!c.snf && !(std::isfinite(p[0]) && std::isfinite(p[1])) && !(c.isMod && p[1] == 0)) {
            continue;  // without non-finite support only a zero divisor of mod is defined
        }
        if (!c.snf && !c.isMod && c.config != 0 && p[1] == 0) {
            continue;  // nothing guards the division by zero
        }
        std::string name = std::to_string(p[0]) + ", " + std::to_string(p[1]);
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {name, {p[0], p[1]}, expected(p[0], p[1])}));
    }
    // The edge cases worked out by hand.
    EXPECT_EQ(runDouble(f, {-7, 3}), c.isMod ? 2.0 : -1.0);
    EXPECT_EQ(runDouble(f, {0.3, 0.1}), c.isMod || c.single ? expected(0.3, 0.1) : 0.0);
    if (c.isMod) {
        EXPECT_EQ(runDouble(f, {5, 0}), 5.0);
        EXPECT_NEAR(runDouble(f, {5, -1.5}), -1.0, c.single ? 2e-7 : 1e-15);  // (q - floor(q)) u2 rounds twice
        EXPECT_EQ(runDouble(f, {inf, 0}), inf);
    }
    if (c.snf) {
        EXPECT_TRUE(std::isnan(runDouble(f, {inf, 3})));
    }
}

// Random operands against the formula, and integer-valued ones against the C library: there
// fmod is exact, and mod is fmod plus the divisor when the signs differ.
TEST_P(FloatRemainder, SamplesMatchTheFormulaAndIntegersTheCLibrary)
{
    CG::Fcn* f = lowered();
    const FloatConfig& c = GetParam();
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> e1(-30, 30), e2(-20, 20), integral(-100000, 100000), divisor(-300, 300);
    for (int n = 0; n < 300; ++n) {
        double u1 = std::ldexp(mantissa(random), e1(random));
        double u2 = std::ldexp(mantissa(random), e2(random));
        if (c.single) {
            u1 = float(u1);
            u2 = float(u2);
        }
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {"sample", {u1, u2}, expected(u1, u2)})) << "seed 17";
        double a = integral(random);
        double b = divisor(random);
        if (b == 0) {
            continue;
        }
        double r = std::fmod(a, b);
        double reference = c.isMod && r != 0 && ((r < 0) != (b < 0)) ? r + b : r;
        EXPECT_EQ(runDouble(f, {a, b}), reference) << a << ", " << b << " (seed 17)";
    }
}

std::vector<FloatConfig> floatConfigs()
{
    std::vector<FloatConfig> configs;
    for (bool isMod : {false, true}) {
        for (int config : {0, 1, 2}) {
            for (bool snf : {false, true}) {
                configs.push_back({isMod, config, snf, false});
            }
        }
        configs.push_back({isMod, 1, true, true});
        configs.push_back({isMod, 0, false, true});
    }
    return configs;
}

INSTANTIATE_TEST_SUITE_P(Configurations, FloatRemainder, ::testing::ValuesIn(floatConfigs()), floatName);

TEST_F(RemainderTest, OnlyConfigurationZeroCallsFmod)
{
    for (int config : {0, 1, 2}) {
        CG::Fcn* f = callFcn(("r" + std::to_string(config)).c_str(), Callee::intrinsic(CG::INTRINSIC_REM), {dbl(), dbl()},
                             dbl());
        qxtest::EntryFlags flags;
        lower(config == 1 ? flags.designVerification() : config == 2 ? flags.plc() : flags);
        std::vector<std::string> called = remainingCallees(module);
        bool callsFmod = std::find(called.begin(), called.end(), "fmod") != called.end();
        EXPECT_EQ(callsFmod, config == 0) << "configuration " << config;
        module->removeSymbol(f);
    }
}

}  // namespace
