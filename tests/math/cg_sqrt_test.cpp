// Square roots end to end: the road of one call into a shared utility function, the fixed-point
// bisection against an exact integer reference, and the floating-point bodies against the host.
// The calls that the bodies make of abs, copysign, isnan and the NaN constant are lowered on the
// way; isinf is kept for the target library, so the interpreter's host function computes it (an
// isinf that is the second operand of && has no place for inline code before its test).
#include "LoweringHarness.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <ostream>
#include <random>

#include "services/SharedUtilityInterface.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

class SqrtTest : public qxtest::LoweringTest {
protected:
    SqrtTest() { keepForTargetLibrary({CG::INTRINSIC_ISINF}); }
    static Callee sqrtCallee() { return Callee::intrinsic(CG::INTRINSIC_SQRT); }
};

TEST_F(SqrtTest, TheRoadOfOneCall)
{
    SCM::RecordingSharedUtilityInterface scm;
    Type* u8En4 = fix(false, 8, 4);
    CG::Fcn* f = callFcn("f", sqrtCallee().inlined(false), {u8En4}, u8En4);
    qxtest::lowerModule(module, utilities, qxtest::EntryFlags(), nullptr, &scm);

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
    CG::Fcn* g = callFcn("g", sqrtCallee().inlined(false), {u8En4}, u8En4);
    qxtest::lowerModule(module, utilities, qxtest::EntryFlags(), nullptr, &scm);
    EXPECT_EQ(utilities->numSymbols(), 1u);
    EXPECT_EQ(CG::Printer::print(g), std::string("fcn g(fixpt<u,8,-4> u) -> (fixpt<u,8,-4> y)\n{\n    y = ") + name + "(u);\n}\n");
    // The next driver iteration finds nothing to do.
    ALG::AlgorithmLoweringInterface driver(module, utilities, nullptr, 0, true, true, nullptr);
    driver.run();
    EXPECT_EQ(driver.getIterationCount(), 1u);
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(g, {2.25}), 1.5);
}

// y = sqrt(u) for fixed-point formats of u and y, in one rounding mode.
struct FixptCase {
    bool uSigned;
    unsigned uWordLength;
    int uFractionLength;
    bool ySigned;
    unsigned yWordLength;
    int yFractionLength;
    int rounding;
    bool snf;
    bool withRecord;  // an operation type that holds the squares exactly; else the coder derives one
    int64_t samples;  // 0: every input; otherwise seeded random inputs
};

std::string formatName(bool aSigned, unsigned aWordLength, int aFractionLength)
{
    return std::string(aSigned ? "s" : "u") + std::to_string(aWordLength) +
           (aFractionLength < 0 ? "E" + std::to_string(-aFractionLength) : "En" + std::to_string(aFractionLength));
}

std::string caseName(const FixptCase& c)
{
    return formatName(c.uSigned, c.uWordLength, c.uFractionLength) + "_to_" +
           formatName(c.ySigned, c.yWordLength, c.yFractionLength) + "_r" + std::to_string(c.rounding) +
           (c.snf ? "_snf" : "") + (c.withRecord ? "_record" : "") + (c.samples ? "_sampled" : "");
}

void PrintTo(const FixptCase& aCase, std::ostream* aOut) { *aOut << caseName(aCase); }

std::string testName(const ::testing::TestParamInfo<FixptCase>& aInfo) { return caseName(aInfo.param); }

// The stored result that the bisection and its rounding step give: k is the largest stored value
// of y, at most yMax, with (k 2^-FLy)^2 <= u = q 2^-FLu; ceiling adds one lsb when k^2 is below
// u, nearest, round and convergent when (k+1)^2 - u < u - k^2; a tie keeps k. u <= 0 gives 0.
int64_t referenceSqrt(int64_t aStored, int aUFractionLength, int aYFractionLength, int64_t aYMax, int aRounding)
{
    if (aStored <= 0) {
        return 0;
    }
    using U128 = unsigned __int128;
    // u in units of lsb_y^2 is num / den.
    int e = 2 * aYFractionLength - aUFractionLength;
    U128 num = static_cast<U128>(aStored) << std::max(e, 0);
    U128 den = static_cast<U128>(1) << std::max(-e, 0);
    auto scaledSquare = [&](int64_t k) { return static_cast<U128>(k) * static_cast<U128>(k) * den; };
    int64_t k = static_cast<int64_t>(std::sqrt(static_cast<long double>(num) / static_cast<long double>(den)));
    while (k > 0 && scaledSquare(k) > num) {
        --k;
    }
    while (scaledSquare(k + 1) <= num) {
        ++k;
    }
    if (k >= aYMax) {
        return aYMax;
    }
    bool up = false;
    if (aRounding == FXP_ROUND_CEIL) {
        up = scaledSquare(k) < num;
    } else if (aRounding == FXP_ROUND_NEAREST || aRounding == FXP_ROUND_ROUND || aRounding == FXP_ROUND_CONVERGENT) {
        up = scaledSquare(k + 1) - num < num - scaledSquare(k);
    }
    return up ? k + 1 : k;
}

class SqrtFixptSweep : public SqrtTest, public ::testing::WithParamInterface<FixptCase> {};

TEST_P(SqrtFixptSweep, MatchesTheExactIntegerReference)
{
    const FixptCase& c = GetParam();
    Type* u = fix(c.uSigned, c.uWordLength, c.uFractionLength);
    Type* y = fix(c.ySigned, c.yWordLength, c.yFractionLength);
    Callee callee = sqrtCallee().inlined(false).nonFinites(c.snf).withModes(OVERFLOW_MODE_WRAP, c.rounding);
    if (c.withRecord) {
        callee.withOperationType(fix(c.ySigned, 2 * c.yWordLength + (c.ySigned ? 1 : 0), 2 * c.yFractionLength));
    }
    CG::Fcn* f = callFcn("f", callee, {u}, y);
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(utilities).empty());
    int64_t yMax = c.ySigned ? (int64_t(1) << (c.yWordLength - 1)) - 1 : (int64_t(1) << c.yWordLength) - 1;
    EXPECT_TRUE(sweepStored(
        f, [&](int64_t q) { return referenceSqrt(q, c.uFractionLength, c.yFractionLength, yMax, c.rounding); },
        qxtest::StoredSweep{c.samples}));
}

std::vector<FixptCase> everyEightBitCase()
{
    std::vector<FixptCase> cases;
    for (bool isSigned : {false, true}) {
        for (int fl : {0, 4, 8}) {
            for (int rounding = 0; rounding <= 6; ++rounding) {
                for (bool snf : {false, true}) {
                    cases.push_back(FixptCase{isSigned, 8, fl, isSigned, 8, fl, rounding, snf, true, 0});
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
            cases.push_back(FixptCase{isSigned, 16, 8, isSigned, 16, 8, rounding, true, true, 0});
        }
    }
    return cases;
}

std::vector<FixptCase> sampledCases()
{
    std::vector<FixptCase> cases;
    for (bool isSigned : {false, true}) {
        for (int rounding : {FXP_ROUND_FLOOR, FXP_ROUND_CEIL, FXP_ROUND_NEAREST, FXP_ROUND_CONVERGENT}) {
            cases.push_back(FixptCase{isSigned, 16, 0, isSigned, 16, 0, rounding, true, true, 3000});
            cases.push_back(FixptCase{isSigned, 16, 13, isSigned, 16, 13, rounding, false, true, 3000});
            cases.push_back(FixptCase{isSigned, 32, 0, isSigned, 32, 0, rounding, true, true, 2000});
            cases.push_back(FixptCase{isSigned, 32, 16, isSigned, 32, 16, rounding, true, true, 2000});
        }
    }
    return cases;
}

// Input and output formats that differ, without a record: the coder derives the operation type.
std::vector<FixptCase> differingFormatCases()
{
    struct Formats {
        bool uSigned;
        unsigned uWl;
        int uFl;
        bool ySigned;
        unsigned yWl;
        int yFl;
    };
    const Formats formats[] = {
        {false, 8, 0, false, 4, 0},     // integer root into a narrower integer
        {false, 8, 4, false, 8, 6},     // more fraction bits in y
        {false, 8, 6, false, 8, 1},     // fewer fraction bits in y
        {false, 12, -2, false, 8, 1},   // u with a positive exponent
        {false, 10, 3, false, 6, 0},    // y saturates at its largest value
        {true, 8, 2, false, 8, 4},      // signed u, unsigned y
        {false, 8, 0, true, 8, 3},      // unsigned u, signed y
        {true, 16, 7, true, 8, 3},      // signed into a narrower signed format
        {true, 8, 0, true, 2, 0},       // a two-bit result
        {false, 16, 12, false, 16, 4},  // sixteen bits, every input
    };
    std::vector<FixptCase> cases;
    for (const Formats& f : formats) {
        for (int rounding = 0; rounding <= 6; ++rounding) {
            for (bool snf : {false, true}) {
                cases.push_back(FixptCase{f.uSigned, f.uWl, f.uFl, f.ySigned, f.yWl, f.yFl, rounding, snf, false, 0});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EightBit, SqrtFixptSweep, ::testing::ValuesIn(everyEightBitCase()), testName);
INSTANTIATE_TEST_SUITE_P(SixteenBit, SqrtFixptSweep, ::testing::ValuesIn(everySixteenBitCase()), testName);
INSTANTIATE_TEST_SUITE_P(Sampled, SqrtFixptSweep, ::testing::ValuesIn(sampledCases()), testName);
INSTANTIATE_TEST_SUITE_P(DifferingFormats, SqrtFixptSweep, ::testing::ValuesIn(differingFormatCases()), testName);

TEST_F(SqrtTest, TheBisectionTriesEveryBitOfTheResult)
{
    struct Case {
        Type* type;
        const char* loop;
        const char* mask;
    };
    std::vector<Case> cases = {{integer(8, false), "for (iBit = 0; iBit <= 7; iBit++) {", "shiftMask = 128U;"},
                               {integer(16, true), "for (iBit = 0; iBit <= 14; iBit++) {", "shiftMask = 16384;"}};
    for (const Case& c : cases) {
        callFcn("f", sqrtCallee().inlined(false), {c.type}, c.type);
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
    Type* u8 = integer(8, false);
    CG::Fcn* f = callFcn("f", sqrtCallee().inlined(false), {u8}, u8);
    lower();
    for (int u : {10, 200, 255}) {
        EXPECT_EQ(runDouble(f, {double(u)}), std::floor(std::sqrt(u))) << u;
    }
}

// A square root called with a matrix where it takes an element becomes an element-wise call of
// the scalar utility function, a scalar kernel when the callee asks for inline code.
TEST_F(SqrtTest, AnElementWiseCallCallsTheScalarUtilityFunction)
{
    Type* m = t().staticMatrixType(dbl(), {2, 3});
    CG::Fcn* first = nullptr;
    for (bool inlined : {true, false}) {
        SCOPED_TRACE(inlined ? "inline requested" : "no inline code");
        CG::Fcn* f = makeFcn(inlined ? "fi" : "fn", {m}, {m});
        auto fb = facade(f);
        CG::AbstractCallExpr* scalar =
            fb->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), fb->numericConstE(dbl(), 0), nullptr);
        CG::CalleeFcn::cast(scalar->calleeFcn())->attributes().generateInlinedCode = inlined;
        fb->insertRegionAtEnd(
            fb->basicBlockR(fb->assignS(f->outputVar(0), fb->callE(scalar->calleeFcn(), {fb->derefE(f->inputVar(0))}, m))));
        lower();
        ASSERT_EQ(verifyAll(), "");
        CG::Fcn* util = CG::Fcn::cast(onlyCall(f)->calleeFcn());
        ASSERT_NE(util, nullptr);
        EXPECT_STREQ(util->name(), "rt_sqrtd_snf");
        EXPECT_TRUE(util->isScalarKernel());
        // The second call finds the function of the first.
        EXPECT_TRUE(first == nullptr || first == util);
        first = util;
        CG::Interpreter run(ctx.get());
        EXPECT_EQ(run.run(f, {run.makeMatrix(m, {0, 1, 4, 9, 2.25, 16})})[0].toString(), "[0, 1, 2, 3, 1.5, 4]");
    }
}

// Real, real-to-complex and complex roots of double and single.
class SqrtFloatTest : public SqrtTest {
protected:
    // One function per case; callees are shared per signature, so one context holds cases of
    // one non-finite setting.
    void runCases(const std::vector<std::pair<std::pair<Type*, Type*>, qxtest::FloatCase>>& aCases, bool aSnf)
    {
        std::vector<CG::Fcn*> fcns;
        for (const auto& c : aCases) {
            fcns.push_back(callFcn(("f" + std::to_string(fcns.size())).c_str(), sqrtCallee().nonFinites(aSnf),
                                   {c.first.first}, c.first.second));
        }
        lower();
        ASSERT_EQ(verifyAll(), "");
        for (const std::string& n : remainingCallees(module)) {
            EXPECT_TRUE(n == "isinf") << n;
        }
        for (size_t i = 0; i < aCases.size(); ++i) {
            EXPECT_TRUE(qxtest::checkFloatCase(interp(), fcns[i], aCases[i].second));
        }
    }
};

TEST_F(SqrtFloatTest, EdgeCasesWithNonFiniteSupport)
{
    Type* d = dbl();
    Type* cd = t().complexType(d);
    double nan = std::nan("");
    double inf = HUGE_VAL;
    runCases({{{d, d}, {"+0", {0.0}, 0.0}},
              {{d, d}, {"-0 gives +0", {-0.0}, 0.0}},
              {{d, cd}, {"-9 to complex", {-9.0}, {0, 3}}},
              {{cd, cd}, {"-4 + 0i", {{-4, 0}}, {0, 2}}},
              {{cd, cd}, {"-4 - 0i keeps the upper root", {{-4, -0.0}}, {-0.0, 2}}},
              {{cd, cd}, {"3 + 4i", {{3, 4}}, {2, 1}}},
              {{cd, cd}, {"NaN + 0i", {{nan, 0}}, {nan, 0}}},
              {{cd, cd}, {"1 + NaN i", {{1, nan}}, {nan, nan}}},
              {{cd, cd}, {"1 + inf i", {{1, inf}}, {inf, inf}}}},
             true);
}

TEST_F(SqrtFloatTest, FiniteInputsWithoutNonFiniteSupport)
{
    Type* d = dbl();
    Type* cd = t().complexType(d);
    runCases({{{d, d}, {"4", {4.0}, 2.0}}, {{d, cd}, {"4 to complex", {4.0}, {2, 0}}}, {{cd, cd}, {"3 + 4i", {{3, 4}}, {2, 1}}}},
             false);
}

TEST_F(SqrtFloatTest, RandomRealAndComplexRoots)
{
    Type* d = dbl();
    Type* cd = t().complexType(d);
    CG::Fcn* real = callFcn("real", sqrtCallee(), {d}, d);
    CG::Fcn* single = callFcn("single", sqrtCallee(), {sgl()}, sgl());
    CG::Fcn* cplx = callFcn("cplx", sqrtCallee(), {cd}, cd);
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-300, 300);
    std::uniform_real_distribution<double> part(-100, 100);
    for (int n = 0; n < 400; ++n) {
        double u = std::pow(10.0, exponent(random) / 10.0);
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), real, {"real", {u}, std::sqrt(u), 1.0}));
        float uf = static_cast<float>(u);
        EXPECT_EQ(interp().run(single, {interp().make(sgl(), uf)})[0].re().toFloat(), std::sqrt(uf)) << uf;
        std::complex<double> z(part(random), part(random));
        std::complex<long double> ref = std::sqrt(std::complex<long double>(z.real(), z.imag()));
        std::complex<double> expected(static_cast<double>(ref.real()), static_cast<double>(ref.imag()));
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), cplx, {"complex", {z}, expected, 3.0})) << "seed 7";
    }
}

}  // namespace
