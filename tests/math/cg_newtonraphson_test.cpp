// Reciprocal square roots, reciprocals and inverses.
#include <algorithm>
#include <cmath>
#include <random>

#include "TrigFixture.hpp"
#include "fxp/DataType.hpp"
#include "fxp/DataValue.hpp"

using namespace qxtest;

namespace {

class NRTest : public TrigTest {
public:
    // sqrt stays for the C library; the non-finite tests and values are lowered.
    NRTest() { keep({CG::INTRINSIC_SQRT}); }
};

// The long sweeps.
class NRSweep : public NRTest {};

// 1/sqrt(u) in long double, as a reference of higher precision.
double rsqrtRef(double aU) { return static_cast<double>(1.0L / std::sqrt(static_cast<long double>(aU))); }

}  // namespace

// The exact body in double and single: within 1.5 ulp over every binade; with non-finite
// support 0 -> +Inf, < 0 -> NaN, Inf -> 0.
TEST_F(NRTest, ExactReciprocalSquareRoot)
{
    CG::Fcn* f = callFcn("f", Callee::algorithm(CG::RSQRT), {dbl()}, dbl());
    CG::Fcn* g = callFcn("g", Callee::algorithm(CG::RSQRT), {sgl()}, sgl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (double u : {4.0, 2.0, 0.3, 1e-300, 7e300, 123.456}) {
        EXPECT_TRUE(closeInUlps(runDouble(f, {u}), rsqrtRef(u), 1.5)) << u;
    }
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    for (int k = 0; k < 2000; ++k) {
        double u = std::ldexp(mantissa(random), k % 2040 - 1020);
        ASSERT_TRUE(closeInUlps(runDouble(f, {u}), rsqrtRef(u), 1.5)) << u;
        float v = std::ldexp(static_cast<float>(mantissa(random)), k % 250 - 125);
        ASSERT_TRUE(closeInUlps(runDouble(g, {v}), rsqrtRef(v), 1.5, true)) << v;
    }
    EXPECT_EQ(runDouble(f, {4.0}), 0.5);
    EXPECT_EQ(runDouble(f, {0.0}), HUGE_VAL);
    EXPECT_TRUE(std::isnan(runDouble(f, {-1.0})));
    EXPECT_EQ(runDouble(f, {HUGE_VAL}), 0.0);
    EXPECT_TRUE(std::isnan(runDouble(f, {std::nan("")})));
}

namespace {

// A lowering configuration and the intrinsics whose calls stay for the target in it.
struct NRConfiguration {
    const char* name;
    EntryFlags flags;
    std::vector<std::pair<CG::Intrinsic, std::string>> kept;
};

void PrintTo(const NRConfiguration& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class FloatNR : public NRTest, public ::testing::WithParamInterface<NRConfiguration> {};

}  // namespace

// Floating-point Newton-Raphson over [0.25, 1): each step's maximum relative error at most 1.6
// times the previous one squared, and the figures near 3.6e-2, 2.0e-3, 6.0e-6, 5.4e-11. In
// configuration 0 frexp and ldexp stay for the target; in configuration 2 they are lowered with
// the non-finite tests, roundings and powers they build, leaving only the leaves sqrt and fix.
TEST_P(FloatNR, ConvergesQuadratically)
{
    const double table[] = {3.6e-2, 2.0e-3, 6.0e-6, 5.4e-11};
    std::vector<CG::Fcn*> fcns;
    for (uint32_t n = 0; n < 4; ++n) {
        fcns.push_back(callFcn(("f" + std::to_string(n)).c_str(), Callee::algorithm(CG::RSQRT).withAlgorithm(1, n).inlined(n != 3),
                               {dbl()}, dbl()));
    }
    std::vector<std::string> leaves{"sqrt"};
    for (const auto& k : GetParam().kept) {
        keep({k.first});
        leaves.push_back(k.second);
    }
    lower(GetParam().flags);
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& callee : remainingCallees(scope)) {
            EXPECT_NE(std::find(leaves.begin(), leaves.end(), callee), leaves.end()) << callee;
        }
    }
    EXPECT_NE(fcnNamed(utilities, "rt_rsqrtd_snf_NR3"), nullptr);
    double previous = 0;
    for (uint32_t n = 0; n < 4; ++n) {
        double worst = 0;
        for (double u = 0.25; u < 1; u += 1.0 / 4096) {
            worst = std::max(worst, std::fabs(runDouble(fcns[n], {u}) / rsqrtRef(u) - 1));
        }
        EXPECT_NEAR(worst, table[n], 0.1 * table[n]) << n;
        if (n > 0) {
            EXPECT_LE(worst, 1.6 * previous * previous) << n;
        }
        previous = worst;
    }
    // The same bound over other binades: frexp and ldexp are exact.
    for (double u : {8.0, 2.0, 1.0, 1e-200, 3e250}) {
        EXPECT_LE(std::fabs(runDouble(fcns[3], {u}) / rsqrtRef(u) - 1), 5.4e-11 * 1.1) << u;
    }
}

// Configuration 2 keeps fix for the target: there fix, ceil and floor expand into each other.
INSTANTIATE_TEST_SUITE_P(
    Configurations, FloatNR,
    ::testing::Values(
        NRConfiguration{"Plain", EntryFlags(), {{CG::INTRINSIC_FREXP, "frexp"}, {CG::INTRINSIC_LDEXP, "ldexp"}}},
        NRConfiguration{"Plc", EntryFlags().plc(), {{CG::INTRINSIC_FIX, "fix"}}}),
    [](const ::testing::TestParamInfo<NRConfiguration>& aInfo) { return std::string(aInfo.param.name); });

// Fixed-point Newton-Raphson over every input of 16-bit formats whose exponents normalise with
// either parity, in the operation type s16En13: within eps_N + 2 (N + 2) 2^-13 relative plus one
// LSB of y; 0 gives the largest y and every negative input 0.
TEST_F(NRSweep, FixedPointNewtonRaphsonSixteenBit)
{
    struct Format {
        int uFraction;
        bool ySigned;
        int yFraction;
    };
    const Format formats[] = {{10, false, 12}, {11, true, 8}};
    const double eps[] = {3.6e-2, 2.0e-3, 6.0e-6, 5.4e-11};
    std::vector<std::vector<CG::Fcn*>> fcns;
    for (const Format& fm : formats) {
        fcns.emplace_back();
        for (uint32_t n = 0; n < 4; ++n) {
            std::string name = "f" + std::to_string(fm.uFraction) + "_" + std::to_string(n);
            fcns.back().push_back(callFcn(name.c_str(),
                                          Callee::algorithm(CG::RSQRT)
                                              .withOperationType(fix(true, 16, 13))
                                              .withAlgorithm(1, n)
                                              .withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR),
                                          {fix(true, 16, fm.uFraction)}, fix(fm.ySigned, 16, fm.yFraction)));
        }
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (size_t k = 0; k < fcns.size(); ++k) {
        const Format& fm = formats[k];
        double yLsb = std::ldexp(1.0, -fm.yFraction);
        double yMax = (fm.ySigned ? 32767.0 : 65535.0) * yLsb;
        for (uint32_t n = 0; n < 4; ++n) {
            int failures = 0;
            for (int64_t q = -32768; q < 32768 && failures < 5; ++q) {
                double uv = std::ldexp(static_cast<double>(q), -fm.uFraction);
                double ref = q < 0 ? 0.0 : q == 0 ? yMax : std::min(rsqrtRef(uv), yMax);
                double got = runDouble(fcns[k][n], {uv});
                double bound = q <= 0 ? 0.0 : (eps[n] + 2 * (n + 2) * std::ldexp(1.0, -13)) * ref + yLsb;
                if (!(std::fabs(got - ref) <= bound)) {
                    ADD_FAILURE() << "s16En" << fm.uFraction << ", N " << n << ", u " << uv << ": " << got
                                  << " against " << ref;
                    ++failures;
                }
            }
        }
    }
}

// Exact fixed-point reciprocal over every input of 8-bit formats, every rounding and overflow
// mode, against 1/u quantised exactly; u = 0 gives the largest y.
TEST_F(NRSweep, FixedPointReciprocalEightBit)
{
    struct Format {
        CG::Type* u;
        CG::Type* y;
    };
    std::vector<Format> formats{{fix(true, 8, 4), fix(true, 8, 3)}, {fix(false, 8, 6), fix(false, 8, 2)},
                                {integer(8), fix(true, 16, 14)}};
    int index = 0;
    for (const Format& fm : formats) {
        for (int overflow : {OVERFLOW_MODE_WRAP, OVERFLOW_MODE_SATURATE}) {
            for (int rounding = FXP_ROUND_ZERO; rounding <= FXP_ROUND_CONVERGENT; ++rounding) {
                std::string name = "r" + std::to_string(index++);
                CG::Fcn* f = callFcn(name.c_str(), Callee::algorithm(CG::RECIPROCAL).withModes(overflow, rounding), {fm.u},
                                     fm.y);
                lower();
                ASSERT_EQ(verifyAll(), "") << name;
                FXP::DataType yt(CG::CoreAnalysisFacade::fxpDtProp(fm.y));
                FXP::DataType ut(CG::CoreAnalysisFacade::fxpDtProp(fm.u));
                FXP::MathMode mode(rounding, overflow == OVERFLOW_MODE_SATURATE ? 1 : 0);
                EXPECT_TRUE(sweepStored(f, [&](int64_t aQ) -> int64_t {
                    FXP::DataValue uv = FXP::DataValue::fromCompact(ut, aQ);
                    if (uv.isZero()) {
                        return FXP::DataValue::fromStored(yt, yt.maxStored()).toCompact();
                    }
                    FXP::DataValue one = FXP::DataValue::fromDouble(FXP::DataType::fixpt(false, 1, 0), 1.0,
                                                                    FXP::MathMode());
                    return FXP::DataValue::div(one, uv, yt, mode).toCompact();
                })) << name << " overflow " << overflow << " rounding " << rounding;
            }
        }
    }
}

// Float reciprocal bit-exact; a complex reciprocal is 1/u of the complex value; inverse builds a
// reciprocal call and never a division.
TEST_F(NRTest, FloatReciprocalAndInverse)
{
    CG::Fcn* r = callFcn("r", Callee::algorithm(CG::RECIPROCAL), {sgl()}, sgl());
    CG::Type* cd = t().complexType(dbl());
    CG::Fcn* c = callFcn("c", Callee::algorithm(CG::RECIPROCAL), {cd}, cd);
    CG::Fcn* inv = callFcn("inv", Callee::algorithm(CG::INVERSE).inlined(false), {dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (float u : {3.0f, -0.1f, 1e-30f, 7.5f}) {
        EXPECT_EQ(runDouble(r, {u}), static_cast<double>(1.0f / u)) << u;
    }
    auto out = interp().run(c, {CG::Value::complex(FXP::DataValue::fromDouble(FXP::DataType::doubleT(), 3.0, FXP::MathMode()),
                                                   FXP::DataValue::fromDouble(FXP::DataType::doubleT(), 4.0, FXP::MathMode()))});
    EXPECT_TRUE(closeInUlps(std::complex<double>(out.at(0).re().toDouble(), out.at(0).im().toDouble()),
                            std::complex<double>(0.12, -0.16), 2));
    EXPECT_EQ(runDouble(inv, {4.0}), 0.25);
}

// The inverse's body is a call of the reciprocal without a record.
TEST_F(NRTest, InverseBuildsAReciprocalCall)
{
    ctx->algorithmDefaults(CG::RECIPROCAL).hasTflImpl = true;
    callFcn("inv", Callee::algorithm(CG::INVERSE).inlined(false), {dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(remainingCallees(utilities), std::vector<std::string>{"reciprocal"});
    CG::Fcn* util = fcnNamed(utilities, "rt_inversed_snf");
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(CG::Printer::print(util).find(" / "), std::string::npos);
    EXPECT_EQ(CG::CalleeFcn::cast(onlyCall(util)->calleeFcn())->getAlgorithmInfo(), nullptr);
}

// The Newton-Raphson reciprocal runs the fixture engine with (x, n).
TEST_F(NRTest, NewtonRaphsonReciprocalRunsTheEngine)
{
    scriptedAlgorithm(CG::RECIPROCAL, "nr_reciprocal");
    CG::Fcn* f = callFcn("f", Callee::algorithm(CG::RECIPROCAL).withAlgorithm(1, 5), {dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_NE(fcnNamed(utilities, "rt_reciprocald_snf_NR5"), nullptr);
    for (double u : {3.0, -0.1, 1e-3, 7.5, 1.0}) {
        EXPECT_TRUE(closeInUlps(runDouble(f, {u}), 1.0 / u, 4)) << u;
    }
}
