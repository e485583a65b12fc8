// Square roots end to end: the road of one call into a shared utility function, the fixed-point
// bisection against an exact integer reference, and the floating-point bodies against the host.
#include "CoderFixture.hpp"

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>

namespace {

using codertest::CalleeSetup;
using CG::Type;
using CG::Value;

class SqrtTest : public codertest::CoderFixture {};

TEST_F(SqrtTest, TheRoadOfOneCall)
{
    SCM::RecordingSharedUtilityInterface scm;
    sharedUtilities = &scm;
    Type* u8En4 = fix(false, 8, 4);
    CalleeSetup setup;
    setup.inlineCode = false;
    CG::Fcn* f = callFcn("f", true, CG::INTRINSIC_SQRT, {u8En4}, u8En4, setup);
    ALG::AlgorithmLowerModule(module, utilities, nullptr, false, true, true, false, true, &scm);

    const char* name = "rt_sqrt_Uu8En4_Yu8En4_Iu16En8_floor";
    ASSERT_EQ(utilities->numSymbols(), 1u);
    CG::Fcn* util = CG::Fcn::cast(utilities->symbol(0));
    EXPECT_STREQ(util->name(), name);
    EXPECT_STREQ(util->inputVar(0)->name(), "u");
    EXPECT_STREQ(util->outputVar(0)->name(), "y");
    CG::Node* first = util->cfg()->firstNode();
    ASSERT_TRUE(CG::CommentStmt::isa(first));
    EXPECT_STREQ(CG::CommentStmt::cast(first)->text(), "Fixed-Point Sqrt Computation by the bisection method.");
    ASSERT_EQ(scm.registrations().size(), 1u);
    EXPECT_EQ(scm.registrations()[0].identity, std::string("ScalarMath") + name);
    EXPECT_EQ(CG::Printer::print(f), std::string("fcn f(fixpt<u,8,-4> u) -> (fixpt<u,8,-4> y)\n{\n    y = ") + name + "(u);\n}\n");

    // A second call of the same types in another function reuses the function.
    CG::Fcn* g = callFcn("g", true, CG::INTRINSIC_SQRT, {u8En4}, u8En4, setup);
    ALG::AlgorithmLowerModule(module, utilities, nullptr, false, true, true, false, true, &scm);
    EXPECT_EQ(utilities->numSymbols(), 1u);
    EXPECT_EQ(CG::Printer::print(g), std::string("fcn g(fixpt<u,8,-4> u) -> (fixpt<u,8,-4> y)\n{\n    y = ") + name + "(u);\n}\n");
    // The next driver iteration finds nothing to do.
    ALG::AlgorithmLoweringInterface driver(module, utilities, nullptr, 0, true, true, nullptr);
    driver.run();
    EXPECT_EQ(driver.getIterationCount(), 1u);
    EXPECT_EQ(verifyAll(), "");
    CG::Interpreter interp(ctx.get());
    EXPECT_EQ(interp.run(g, {interp.make(u8En4, 2.25)})[0].toDouble(), 1.5);
}

// y = sqrt(u) for u and y of one fixed-point format; the operation type holds the squares.
struct FixptCase {
    bool isSigned;
    unsigned wordLength;
    int fractionLength;
    int rounding;
    bool snf;
    int samples;  // 0: every input; otherwise seeded random inputs
};

std::string caseName(const ::testing::TestParamInfo<FixptCase>& aInfo)
{
    const FixptCase& c = aInfo.param;
    return std::string(c.isSigned ? "s" : "u") + std::to_string(c.wordLength) + "fl" + std::to_string(c.fractionLength) +
           "_r" + std::to_string(c.rounding) + (c.snf ? "_snf" : "") + (c.samples ? "_sampled" : "");
}

// The result the bisection and its rounding step give, in stored integers: k is the largest
// stored value in range with (k lsb)^2 <= u; ceiling adds one lsb when k^2 < u, nearest, round and
// convergent when (k+1)^2 - u < u - k^2 (in units of lsb^2, u = q 2^-FL); a tie keeps k.
int64_t referenceSqrt(int64_t aStored, int aFractionLength, int64_t aMaxStored, int aRounding)
{
    if (aStored <= 0) {
        return 0;
    }
    unsigned __int128 u2 = static_cast<unsigned __int128>(aStored) << aFractionLength;  // u in lsb^2
    auto square = [](int64_t k) { return static_cast<unsigned __int128>(k) * static_cast<unsigned __int128>(k); };
    int64_t k = static_cast<int64_t>(std::sqrt(static_cast<long double>(u2)));
    while (k > 0 && square(k) > u2) {
        --k;
    }
    while (square(k + 1) <= u2) {
        ++k;
    }
    if (k >= aMaxStored) {
        return aMaxStored;
    }
    bool up = false;
    if (aRounding == FXP_ROUND_CEIL) {
        up = square(k) < u2;
    } else if (aRounding == FXP_ROUND_NEAREST || aRounding == FXP_ROUND_ROUND || aRounding == FXP_ROUND_CONVERGENT) {
        up = square(k + 1) - u2 < u2 - square(k);
    }
    return up ? k + 1 : k;
}

class SqrtFixptSweep : public codertest::CoderFixture, public ::testing::WithParamInterface<FixptCase> {};

TEST_P(SqrtFixptSweep, MatchesTheExactIntegerReference)
{
    const FixptCase& c = GetParam();
    Type* y = fix(c.isSigned, c.wordLength, c.fractionLength);
    CalleeSetup setup;
    setup.inlineCode = false;
    setup.supportNonFinites = c.snf;
    setup.modes = CG::MathModes(OVERFLOW_MODE_WRAP, c.rounding);
    setup.operationType = fix(c.isSigned, 2 * c.wordLength + (c.isSigned ? 1 : 0), 2 * c.fractionLength);
    CG::Fcn* f = callFcn("f", true, CG::INTRINSIC_SQRT, {y}, y, setup);
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(utilities).empty());

    CG::Interpreter interp(ctx.get());
    int64_t minStored = c.isSigned ? -(int64_t(1) << (c.wordLength - 1)) : 0;
    int64_t maxStored = c.isSigned ? (int64_t(1) << (c.wordLength - 1)) - 1 : (int64_t(1) << c.wordLength) - 1;
    std::mt19937_64 random(20261231);
    std::uniform_int_distribution<int64_t> pick(minStored, maxStored);
    int64_t count = c.samples ? c.samples : maxStored - minStored + 1;
    int failures = 0;
    for (int64_t n = 0; n < count; ++n) {
        int64_t q = c.samples ? pick(random) : minStored + n;
        int64_t got = interp.run(f, {interp.makeStored(y, q)})[0].re().stored().toInt64();
        int64_t expected = referenceSqrt(q, c.fractionLength, maxStored, c.rounding);
        if (got != expected && ++failures <= 5) {
            ADD_FAILURE() << "stored input " << q << ": got " << got << ", expected " << expected << " (seed 20261231)";
        }
    }
    EXPECT_EQ(failures, 0);
}

std::vector<FixptCase> everyEightBitCase()
{
    std::vector<FixptCase> cases;
    for (bool isSigned : {false, true}) {
        for (int fl : {0, 4, 8}) {
            for (int rounding = 0; rounding <= 6; ++rounding) {
                for (bool snf : {false, true}) {
                    cases.push_back(FixptCase{isSigned, 8, fl, rounding, snf, 0});
                }
            }
        }
    }
    return cases;
}

std::vector<FixptCase> everySixteenBitCase()
{
    std::vector<FixptCase> cases;
    for (bool isSigned : {false, true}) {
        for (int rounding = 0; rounding <= 6; ++rounding) {
            cases.push_back(FixptCase{isSigned, 16, 8, rounding, true, 0});
        }
    }
    return cases;
}

std::vector<FixptCase> sampledCases()
{
    std::vector<FixptCase> cases;
    for (bool isSigned : {false, true}) {
        for (int rounding : {FXP_ROUND_FLOOR, FXP_ROUND_CEIL, FXP_ROUND_NEAREST, FXP_ROUND_CONVERGENT}) {
            cases.push_back(FixptCase{isSigned, 16, 0, rounding, true, 3000});
            cases.push_back(FixptCase{isSigned, 16, 13, rounding, false, 3000});
            cases.push_back(FixptCase{isSigned, 32, 0, rounding, true, 2000});
            cases.push_back(FixptCase{isSigned, 32, 16, rounding, true, 2000});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EightBit, SqrtFixptSweep, ::testing::ValuesIn(everyEightBitCase()), caseName);
INSTANTIATE_TEST_SUITE_P(SixteenBit, SqrtFixptSweep, ::testing::ValuesIn(everySixteenBitCase()), caseName);
INSTANTIATE_TEST_SUITE_P(Sampled, SqrtFixptSweep, ::testing::ValuesIn(sampledCases()), caseName);

TEST_F(SqrtTest, TheBisectionTriesEveryBitOfTheResult)
{
    struct Case {
        Type* type;
        const char* loop;
        const char* mask;
    };
    std::vector<Case> cases = {{t().integerType(8, false), "for (iBit = 0; iBit <= 7; iBit++) {", "shiftMask = 128U;"},
                               {t().integerType(16, true), "for (iBit = 0; iBit <= 14; iBit++) {", "shiftMask = 16384;"}};
    for (const Case& c : cases) {
        CalleeSetup setup;
        setup.inlineCode = false;
        callFcn("f", true, CG::INTRINSIC_SQRT, {c.type}, c.type, setup);
        lower();
        ASSERT_EQ(utilities->numSymbols(), 1u);
        std::string text = CG::Printer::print(CG::Fcn::cast(utilities->symbol(0)));
        EXPECT_NE(text.find(c.loop), std::string::npos) << text;
        EXPECT_NE(text.find(c.mask), std::string::npos) << text;
        CG::cg_fcn_destroy(CG::Fcn::cast(utilities->symbol(0)));
    }
}

TEST_F(SqrtTest, WithoutAnOperationTypeTheSquaresAreStillExact)
{
    // Squares in the input's own type would wrap: sqrt(200) in uint8 would give 255.
    Type* u8 = t().integerType(8, false);
    CalleeSetup setup;
    setup.inlineCode = false;
    CG::Fcn* f = callFcn("f", true, CG::INTRINSIC_SQRT, {u8}, u8, setup);
    lower();
    CG::Interpreter interp(ctx.get());
    for (int u : {10, 200, 255}) {
        EXPECT_EQ(interp.run(f, {interp.make(u8, u)})[0].toDouble(), std::floor(std::sqrt(u))) << u;
    }
}

// Real, real-to-complex and complex roots of double and single.
class SqrtFloatTest : public codertest::CoderFixture {
protected:
    CG::Fcn* sqrtFcn(Type* aIn, Type* aOut, bool aSnf)
    {
        CalleeSetup setup;
        setup.supportNonFinites = aSnf;
        CG::Fcn* f = callFcn(("f" + std::to_string(fNext++)).c_str(), true, CG::INTRINSIC_SQRT, {aIn}, aOut, setup);
        return f;
    }
    void runCases(const std::vector<struct FloatCase>& aCases, bool aSnf);
    int fNext = 0;
};

double ulpsApart(double aA, double aB)
{
    if (aA == aB) {
        return 0;
    }
    return std::fabs(aA - aB) / std::fabs(std::nextafter(aB, HUGE_VAL) - aB);
}

struct FloatCase {
    const char* name;
    Type* in;
    Type* out;
    std::complex<double> u;
    std::complex<double> expected;
};

// Callees are shared per signature, so one context holds cases of one non-finite setting.
void SqrtFloatTest::runCases(const std::vector<FloatCase>& aCases, bool aSnf)
{
    std::vector<CG::Fcn*> fcns;
    for (const FloatCase& c : aCases) {
        fcns.push_back(sqrtFcn(c.in, c.out, aSnf));
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (const std::string& n : remainingCallees(module)) {
        EXPECT_TRUE(n == "abs" || n == "isinf" || n == "isnan" || n == "copysign" || n == "getNaN") << n;
    }
    CG::Interpreter interp(ctx.get());
    auto same = [](double aA, double aB) { return (std::isnan(aA) && std::isnan(aB)) || (aA == aB && std::signbit(aA) == std::signbit(aB)); };
    for (size_t i = 0; i < aCases.size(); ++i) {
        const FloatCase& c = aCases[i];
        Value in = CG::ComplexType::isa(c.in) ? interp.makeComplex(c.in, c.u.real(), c.u.imag()) : interp.make(c.in, c.u.real());
        Value y = interp.run(fcns[i], {in})[0];
        std::complex<double> got(y.re().toDouble(), y.isComplex() ? y.im().toDouble() : 0.0);
        EXPECT_TRUE(same(got.real(), c.expected.real()) && same(got.imag(), c.expected.imag()))
            << c.name << ": got " << got << ", expected " << c.expected;
    }
}

TEST_F(SqrtFloatTest, EdgeCasesWithNonFiniteSupport)
{
    Type* d = t().doubleType();
    Type* cd = t().complexType(d);
    double nan = std::nan("");
    double inf = HUGE_VAL;
    runCases({{"+0", d, d, 0.0, 0.0},
              {"-0 gives +0", d, d, -0.0, 0.0},
              {"-9 to complex", d, cd, -9.0, {0, 3}},
              {"-4 + 0i", cd, cd, {-4, 0}, {0, 2}},
              {"-4 - 0i keeps the upper root", cd, cd, {-4, -0.0}, {-0.0, 2}},
              {"3 + 4i", cd, cd, {3, 4}, {2, 1}},
              {"NaN + 0i", cd, cd, {nan, 0}, {nan, 0}},
              {"1 + NaN i", cd, cd, {1, nan}, {nan, nan}},
              {"1 + inf i", cd, cd, {1, inf}, {inf, inf}}},
             true);
}

TEST_F(SqrtFloatTest, FiniteInputsWithoutNonFiniteSupport)
{
    Type* d = t().doubleType();
    Type* cd = t().complexType(d);
    runCases({{"4", d, d, 4.0, 2.0}, {"4 to complex", d, cd, 4.0, {2, 0}}, {"3 + 4i", cd, cd, {3, 4}, {2, 1}}}, false);
}

TEST_F(SqrtFloatTest, RandomRealAndComplexRoots)
{
    Type* d = t().doubleType();
    Type* cd = t().complexType(d);
    Type* sgl = t().singleType();
    CG::Fcn* real = sqrtFcn(d, d, true);
    CG::Fcn* single = sqrtFcn(sgl, sgl, true);
    CG::Fcn* cplx = sqrtFcn(cd, cd, true);
    lower();
    ASSERT_EQ(verifyAll(), "");
    CG::Interpreter interp(ctx.get());
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-300, 300);
    std::uniform_real_distribution<double> part(-100, 100);
    for (int n = 0; n < 400; ++n) {
        double u = std::pow(10.0, exponent(random) / 10.0);
        EXPECT_LE(ulpsApart(interp.run(real, {interp.make(d, u)})[0].toDouble(), std::sqrt(u)), 1.0) << u;
        float uf = static_cast<float>(u);
        EXPECT_EQ(interp.run(single, {interp.make(sgl, uf)})[0].re().toFloat(), std::sqrt(uf)) << uf;
        std::complex<double> z(part(random), part(random));
        Value y = interp.run(cplx, {interp.makeComplex(cd, z.real(), z.imag())})[0];
        std::complex<long double> ref = std::sqrt(std::complex<long double>(z.real(), z.imag()));
        EXPECT_LE(ulpsApart(y.re().toDouble(), static_cast<double>(ref.real())), 3.0) << z;
        EXPECT_LE(ulpsApart(y.im().toDouble(), static_cast<double>(ref.imag())), 3.0) << z;
    }
}

// Hypotenuse and signed square root.
class HypotTest : public codertest::CoderFixture {};

TEST_F(HypotTest, EdgeCasesAndRandomSamples)
{
    Type* d = t().doubleType();
    CalleeSetup setup;
    CG::Fcn* hypot = callFcn("h", true, CG::INTRINSIC_HYPOT, {d, d}, d, setup);
    CG::Fcn* signedSqrt = callFcn("s", false, CG::SIGNEDSQRT, {d}, d, setup);
    setup.inlineCode = false;
    CG::Fcn* integerHypot = callFcn("hi", true, CG::INTRINSIC_HYPOT, {t().integerType(16, true), t().integerType(16, true)},
                                    t().integerType(16, true), setup);
    lower();
    ASSERT_EQ(verifyAll(), "");
    CG::Interpreter interp(ctx.get());
    auto h = [&](double aA, double aB) { return interp.run(hypot, {interp.make(d, aA), interp.make(d, aB)})[0].toDouble(); };
    EXPECT_EQ(h(3, 4), 5.0);
    EXPECT_EQ(h(4, 3), 5.0);
    EXPECT_EQ(h(-2, 2), 2 * std::sqrt(2.0));
    EXPECT_TRUE(std::isnan(h(2, std::nan(""))));
    EXPECT_EQ(h(HUGE_VAL, 1), HUGE_VAL);
    EXPECT_EQ(h(1e300, 1e300), 1e300 * std::sqrt(2.0));
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int n = 0; n < 300; ++n) {
        double a = any(random);
        double b = any(random);
        EXPECT_LE(ulpsApart(h(a, b), static_cast<double>(std::hypot(static_cast<long double>(a), static_cast<long double>(b)))),
                  2.0)
            << a << ", " << b;
    }
    for (double u : {-9.0, 9.0, -2.0}) {
        EXPECT_EQ(interp.run(signedSqrt, {interp.make(d, u)})[0].toDouble(), std::copysign(std::sqrt(std::fabs(u)), u));
    }
    // Integer operands are scaled in double: hypot(3, 4) is 5, not 4.
    EXPECT_EQ(interp.run(integerHypot, {interp.make(t().integerType(16, true), 3), interp.make(t().integerType(16, true), 4)})[0]
                  .toDouble(),
              5.0);
}


}  // namespace
