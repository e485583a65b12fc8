// CORDIC engines end to end: sine, cosine, sincos, exp(j u), atan2 and magnitude and angle to
// complex lowered through the fixture engines and run in the interpreter against the C library
// over grids of angles and iteration counts; the angle tables, their names and their sharing;
// the engine preparation.
#include <cmath>

#include "TrigFixture.hpp"
#include "fxp/fxpCordic.hpp"
#include "fxp/DataType.hpp"
#include "fxp/DataValue.hpp"
#include "qxir/Symbol.hpp"

using namespace qxtest;

namespace {

// A value of the type nearest to aValue.
double quantise(CG::Type* aType, double aValue)
{
    FXP::DataType t(CG::CoreAnalysisFacade::fxpDtProp(aType));
    return FXP::DataValue::fromDouble(t, aValue, FXP::MathMode::nearSaturate()).toDouble();
}

// sum over i < n of atan(2^-i): the largest angle n micro-rotations reach.
double reach(int aN)
{
    double s = 0;
    for (int i = 0; i < aN; ++i) {
        s += std::atan(std::ldexp(1.0, -i));
    }
    return s;
}

// The product of 1 / sqrt(1 + 4^-i) over i < n, written out.
double gain(int aN)
{
    long double k = 1;
    for (int i = 0; i < aN; ++i) {
        k *= 1.0L / std::sqrt(1.0L + std::ldexp(1.0L, -2 * i));
    }
    return static_cast<double>(k);
}

// Working formats of an engine: input (angle) and output (sine, cosine, table element) types.
struct Formats {
    const char* name;
    bool fixedPoint;
    int inFraction;
    int outFraction;
    unsigned wordLength;
    int maxIterations;
    const char* magangName;  // of the magnitude-and-angle utility functions, before "_cordic<N>"
};

void PrintTo(const Formats& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class CordicSweep : public TrigTest, public ::testing::WithParamInterface<Formats> {
public:
    CG::Type* inType() { return GetParam().fixedPoint ? fix(true, GetParam().wordLength, GetParam().inFraction) : dbl(); }
    CG::Type* outType() { return GetParam().fixedPoint ? fix(true, GetParam().wordLength, GetParam().outFraction) : dbl(); }
    // An angle type: it holds +-pi.
    CG::Type* angleType() { return inType(); }
    // A quantum of the output: one ulp of 1 in double, one LSB in fixed point.
    double lsb() { return GetParam().fixedPoint ? std::ldexp(1.0, -GetParam().outFraction) : std::ldexp(1.0, -52); }
    // The slack of the arithmetic: N ulp in double, N + 2 LSB in fixed point.
    double slack(int aN) { return (GetParam().fixedPoint ? aN + 2 : aN) * lsb(); }
    // One function per iteration count 4, 8, ... up to the format's largest, aMake(name, count)
    // making it; lowered and verified.
    template <class Make>
    std::vector<std::pair<int, CG::Fcn*>> lowerPerCount(const char* aPrefix, Make aMake)
    {
        std::vector<std::pair<int, CG::Fcn*>> fcns;
        for (int n = 4; n <= GetParam().maxIterations; n += 4) {
            fcns.emplace_back(n, aMake((aPrefix + std::to_string(n)).c_str(), n));
        }
        lower();
        EXPECT_EQ(verifyAll(), "");
        return fcns;
    }
};

}  // namespace

// sincos by rotation over a grid of angles inside the reach and counts 4..24: within 2^-(N-1)
// plus the slack of the C library's sine and cosine.
TEST_P(CordicSweep, SinCosWithinTheResidualAngle)
{
    scriptedIntrinsic(CG::INTRINSIC_SINCOS, "cordic_sincos");
    auto fcns = lowerPerCount("f",
                              [&](const char* aName, int aN) { return sincosFcn(aName, inType(), outType(), 1, aN); });
    for (auto [n, f] : fcns) {
        double bound = std::ldexp(1.0, -(n - 1)) + slack(n);
        for (double theta = -1.7; theta <= 1.7; theta += 0.0625) {
            double u = quantise(inType(), theta);
            auto sc = runPair(f, u);
            EXPECT_LE(std::fabs(sc.first - std::sin(u)), bound) << "N " << n << " theta " << u;
            EXPECT_LE(std::fabs(sc.second - std::cos(u)), bound) << "N " << n << " theta " << u;
        }
    }
}

// atan2 by vectoring over the four quadrants and counts 4..24: within 2^-(N-1) plus the slack.
TEST_P(CordicSweep, Atan2WithinTheResidualAngle)
{
    scriptedIntrinsic(CG::INTRINSIC_ATAN2, "cordic_atan2");
    auto fcns = lowerPerCount("a", [&](const char* aName, int aN) {
        return callFcn(aName, Callee::intrinsic(CG::INTRINSIC_ATAN2).withAlgorithm(1, aN), {inType(), inType()},
                       angleType());
    });
    for (auto [n, f] : fcns) {
        double angleLsb = GetParam().fixedPoint ? std::ldexp(1.0, -GetParam().inFraction) : 0x1p-51;
        double bound = std::ldexp(1.0, -(n - 1)) + (n + 2) * angleLsb;
        for (double angle = -3.1; angle < 3.14; angle += 0.1) {
            double u1 = quantise(inType(), 0.75 * std::sin(angle));
            double u2 = quantise(inType(), 0.75 * std::cos(angle));
            double got = runDouble(f, {u1, u2});
            EXPECT_LE(std::fabs(got - std::atan2(u1, u2)), bound) << "N " << n << " at " << u1 << ", " << u2;
        }
    }
}

// Magnitude and angle to complex by rotation over a grid of angles of the four quadrants,
// magnitudes and counts 4..24: m (cos a, sin a) within m 2^-(N-1) plus the slack.
TEST_P(CordicSweep, MagnitudeAndAngleWithinTheResidualAngle)
{
    scriptedAlgorithm(CG::MAGANG2CMPX, "cordic_magang2cmpx");
    auto fcns = lowerPerCount("m", [&](const char* aName, int aN) {
        return callFcn(aName, Callee::algorithm(CG::MAGANG2CMPX).withAlgorithm(1, aN), {angleType(), inType()},
                       t().complexType(outType()));
    });
    for (auto [n, f] : fcns) {
        EXPECT_NE(fcnNamed(utilities, std::string(GetParam().magangName) + "_cordic" + std::to_string(n)), nullptr)
            << n;
        for (double magnitude : {0.3, 1.0, 1.7}) {
            double m = quantise(inType(), magnitude);
            double bound = m * std::ldexp(1.0, -(n - 1)) + slack(n);
            for (double angle = -3.1; angle < 3.14; angle += 0.1) {
                double a = quantise(angleType(), angle);
                auto out = interp().run(f, {interp().make(angleType(), a), interp().make(inType(), m)});
                EXPECT_LE(std::fabs(out.at(0).re().toDouble() - m * std::cos(a)), bound)
                    << "N " << n << " at " << a << ", " << m;
                EXPECT_LE(std::fabs(out.at(0).im().toDouble() - m * std::sin(a)), bound)
                    << "N " << n << " at " << a << ", " << m;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CordicSweep,
    ::testing::Values(Formats{"Double", false, 0, 0, 0, 24, "rt_magang2cmpx_Ud_Ycd_snf"},
                      Formats{"S32En28ToS32En30", true, 28, 30, 32, 24, "rt_magang2cmpx_Us32En28_Ycs32En30_floor"},
                      Formats{"S16En13ToS16En14", true, 13, 14, 16, 12, "rt_magang2cmpx_Us16En13_Ycs16En14_floor"}),
    [](const ::testing::TestParamInfo<Formats>& aInfo) { return aInfo.param.name; });

class CordicTest : public TrigTest {};

// The sine and the cosine alone run the joint engine and keep their own result; a real sin and
// cos of the exact algorithm stay calls.
TEST_F(CordicTest, SineAndCosineAloneKeepTheirResult)
{
    scriptedIntrinsic(CG::INTRINSIC_SIN, "cordic_sincos");
    scriptedIntrinsic(CG::INTRINSIC_COS, "cordic_sincos");
    CG::Fcn* s = callFcn("s", Callee::intrinsic(CG::INTRINSIC_SIN).withAlgorithm(1, 20), {dbl()}, dbl());
    CG::Fcn* c = callFcn("c", Callee::intrinsic(CG::INTRINSIC_COS).withAlgorithm(1, 20), {dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_NE(fcnNamed(utilities, "rt_sind_snf_cordic20"), nullptr);
    EXPECT_NE(fcnNamed(utilities, "rt_cosd_snf_cordic20"), nullptr);
    for (double u : {-1.5, -0.3, 0.0, 0.7, 1.2}) {
        EXPECT_NEAR(runDouble(s, {u}), std::sin(u), std::ldexp(1.0, -19) + 20 * 0x1p-52) << u;
        EXPECT_NEAR(runDouble(c, {u}), std::cos(u), std::ldexp(1.0, -19) + 20 * 0x1p-52) << u;
    }
}

// exp(j u) with the CORDIC algorithm is one sincos call carrying the record, lowered by the
// sincos engine: complex(cos u, sin u) within the residual angle.
TEST_F(CordicTest, ComplexExponentialGoesThroughTheSinCosEngine)
{
    scriptedIntrinsic(CG::INTRINSIC_SINCOS, "cordic_sincos");
    CG::Fcn* f = callFcn("f", Callee::algorithm(CG::CEXP).withAlgorithm(1, 16).inlined(false), {dbl()},
                         t().complexType(dbl()));
    lower();
    ASSERT_EQ(verifyAll(), "");
    CG::Fcn* util = fcnNamed(utilities, "rt_cexp_Ud_Ycd_snf_cordic16");
    ASSERT_NE(util, nullptr) << CG::Printer::print(utilities);
    for (double u : {-1.0, 0.25, 1.5}) {
        auto out = interp().run(f, {interp().make(dbl(), u)});
        std::complex<double> y(out.at(0).re().toDouble(), out.at(0).im().toDouble());
        EXPECT_NEAR(y.real(), std::cos(u), std::ldexp(1.0, -15) + 16 * 0x1p-52) << u;
        EXPECT_NEAR(y.imag(), std::sin(u), std::ldexp(1.0, -15) + 16 * 0x1p-52) << u;
    }
}

// The rotation does not reduce its angle: beyond the reach of the table every micro-rotation
// turns the same way, so the vector turns by the whole reach.
TEST_F(CordicTest, AnAngleBeyondTheReachTurnsByTheReach)
{
    scriptedIntrinsic(CG::INTRINSIC_SINCOS, "cordic_sincos");
    CG::Fcn* f = sincosFcn("f", dbl(), dbl(), 1, 24);
    lower();
    for (double theta : {2.5, 3.0}) {
        auto sc = runPair(f, theta);
        EXPECT_NEAR(sc.first, std::sin(reach(24)), 24 * 0x1p-52) << theta;
        EXPECT_NEAR(sc.second, std::cos(reach(24)), 24 * 0x1p-52) << theta;
        auto negative = runPair(f, -theta);
        EXPECT_NEAR(negative.first, -std::sin(reach(24)), 24 * 0x1p-52) << theta;
    }
}

// The gain and the table against formulas of their own.
TEST(CordicConstants, GainAndTableFollowTheirDefinitions)
{
    EXPECT_DOUBLE_EQ(fxp_cordic_getDblKFactor(1), 0.7071067811865475);
    EXPECT_DOUBLE_EQ(fxp_cordic_getDblKFactor(2), 0.6324555320336758);
    EXPECT_DOUBLE_EQ(fxp_cordic_getDblKFactor(12), 0.6072529591389448);
    for (int n : {1, 2, 12}) {
        EXPECT_DOUBLE_EQ(fxp_cordic_getDblKFactor(n), gain(n)) << n;
    }
    for (int n : {32, 40, 127}) {
        EXPECT_DOUBLE_EQ(fxp_cordic_getDblKFactor(n), 0.6072529350088813) << n;
        EXPECT_DOUBLE_EQ(fxp_cordic_getDblKFactor(n), gain(n)) << n;
    }
    double table[24];
    fxp_cordic_getDblLutData(24, table);
    EXPECT_EQ(table[0], M_PI / 4);
    for (int i = 1; i < 24; ++i) {
        // atan(x) = x - x^3/3 + x^5/5 - ... for |x| < 1.
        double x = std::ldexp(1.0, -i);
        long double series = 0;
        for (int k = 0; k < 40; ++k) {
            series += (k % 2 == 0 ? 1 : -1) * std::pow(static_cast<long double>(x), 2 * k + 1) / (2 * k + 1);
        }
        EXPECT_NEAR(table[i], static_cast<double>(series), 1e-16) << i;
    }
}

// The tables: named "<base>_n<N>_<type code>" in the context's scope, shared by every call of
// one count and type, a second one for another count; one iteration gives an unnamed scalar.
TEST_F(CordicTest, AngleTablesAreNamedSharedAndQuantised)
{
    scriptedIntrinsic(CG::INTRINSIC_SINCOS, "cordic_sincos");
    scriptedIntrinsic(CG::INTRINSIC_ATAN2, "cordic_atan2");
    CG::Type* s16En14 = fix(true, 16, 14);
    sincosFcn("f", dbl(), dbl(), 1, 12);
    sincosFcn("g", sgl(), dbl(), 1, 12);
    sincosFcn("h", dbl(), dbl(), 1, 8);
    sincosFcn("k", fix(true, 16, 13), s16En14, 1, 12);
    sincosFcn("one", dbl(), dbl(), 1, 1);
    callFcn("a", Callee::intrinsic(CG::INTRINSIC_ATAN2).withAlgorithm(1, 12), {dbl(), dbl()}, dbl());
    // The magnitude-and-angle table takes its elements from the angle: s16En13 gives s16En15.
    scriptedAlgorithm(CG::MAGANG2CMPX, "cordic_magang2cmpx");
    for (const char* name : {"m", "m2"}) {
        callFcn(name, Callee::algorithm(CG::MAGANG2CMPX).withAlgorithm(1, 12), {fix(true, 16, 13), dbl()},
                t().complexType(dbl()));
    }
    size_t before = ctx->rootScope()->numSymbols();
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<std::string> tables;
    for (CG::Symbol* sym : ctx->rootScope()->symbols()) {
        if (CG::Const::isa(sym)) {
            tables.push_back(sym->name());
        }
    }
    EXPECT_EQ(ctx->rootScope()->numSymbols() - before, 5u);
    EXPECT_EQ(tables, (std::vector<std::string>{"sincos_cordicLUT_n12_d", "sincos_cordicLUT_n8_d",
                                                "sincos_cordicLUT_n12_s16En14", "atan2_cordicLUT_n12_d",
                                                "magang2cmpx_cordicLUT_n12_s16En15"}));
    for (auto table : {std::make_pair("sincos_cordicLUT_n12_s16En14", s16En14),
                       std::make_pair("magang2cmpx_cordicLUT_n12_s16En15", fix(true, 16, 15))}) {
        CG::MatrixConst* fixed = CG::MatrixConst::cast(ctx->rootScope()->findByName(table.first));
        ASSERT_NE(fixed, nullptr) << table.first;
        EXPECT_EQ(fixed->type(), t().staticMatrixType(table.second, {1, 12})) << table.first;
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(fixed->matrixElementDoubleValue(static_cast<size_t>(i)),
                      quantise(table.second, std::atan(std::ldexp(1.0, -i))))
                << table.first << " " << i;
        }
    }
    // One iteration turns once by pi/4: sin and cos of the angle's sign times pi/4, scaled by K(1).
    auto one = runPair(fcnNamed(module, "one"), 0.3);
    EXPECT_DOUBLE_EQ(one.first, 0.7071067811865475 * 1.0);
    EXPECT_DOUBLE_EQ(one.second, 0.7071067811865475);
}
