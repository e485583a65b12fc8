// Exact trigonometric paths: sincos, sine and cosine into complex results, exp(j u), magnitude
// and angle, and atan2 with its table of special arguments, bit-exact against the C library.
#include <cmath>

#include "TrigFixture.hpp"

using namespace qxtest;

namespace {

class TrigExactTest : public TrigTest {
public:
    // sin and cos stay for the C library; the non-finite tests and values are lowered.
    TrigExactTest() { keep({CG::INTRINSIC_SIN, CG::INTRINSIC_COS}); }
    // The call of aFcn is lowered by its coder, not kept for the target as its leaf calls are.
    static void lowerHere(CG::Fcn* aFcn) { CG::CalleeFcn::cast(onlyCall(aFcn)->calleeFcn())->attributes().hasTflImpl = false; }
    CG::Type* cdbl() { return t().complexType(dbl()); }
    std::complex<double> runComplex(CG::Fcn* aFcn, const std::vector<double>& aInputs)
    {
        std::vector<CG::Value> in;
        for (unsigned i = 0; i < aInputs.size(); ++i) {
            in.push_back(interp().make(aFcn->inputType(i), aInputs[i]));
        }
        auto out = interp().run(aFcn, in);
        return {out.at(0).re().toDouble(), out.at(0).isComplex() ? out.at(0).im().toDouble() : 0.0};
    }
};

const double kAngles[] = {-4.0, -1.5, -0.1, -0.0, 0.0, 0.3, 1.0, 2.5, 100.0};

}  // namespace

// sincos, and sin and cos into complex results, call the leaf functions: bit-exact.
TEST_F(TrigExactTest, SinCosAndComplexResultsAreTheLeafFunctions)
{
    CG::Fcn* sc = sincosFcn("sc", dbl(), dbl(), 0, 0, false);
    CG::Fcn* s = callFcn("s", Callee::intrinsic(CG::INTRINSIC_SIN), {dbl()}, cdbl());
    CG::Fcn* c = callFcn("c", Callee::intrinsic(CG::INTRINSIC_COS).inlined(false), {dbl()}, cdbl());
    lowerHere(sc);
    lowerHere(s);
    lowerHere(c);
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (double u : kAngles) {
        auto pair = runPair(sc, u);
        EXPECT_TRUE(sameFloat(pair.first, std::sin(u))) << u;
        EXPECT_TRUE(sameFloat(pair.second, std::cos(u))) << u;
        EXPECT_TRUE(closeInUlps(runComplex(s, {u}), {std::sin(u), 0.0})) << u;
        EXPECT_TRUE(closeInUlps(runComplex(c, {u}), {std::cos(u), 0.0})) << u;
    }
}

// A real sine of the exact algorithm gets no body: the call stays, for the target.
TEST_F(TrigExactTest, ARealSineStaysACall)
{
    ctx->intrinsicDefaults(CG::INTRINSIC_SIN).hasTflImpl = false;
    CG::Fcn* s = callFcn("s", Callee::intrinsic(CG::INTRINSIC_SIN).inlined(false), {dbl()}, dbl());
    lower();
    EXPECT_EQ(remainingCallees(module), std::vector<std::string>{"sin"});
    EXPECT_EQ(utilities->numSymbols(), 0u);
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(onlyCall(s)->calleeFcn()->name(), std::string("sin"));
}

// exp(j u) = complex(cos u, sin u) and m (cos a + j sin a), bit-exact against the same leaves.
TEST_F(TrigExactTest, ComplexExponentialAndMagnitudeAngle)
{
    CG::Fcn* e = callFcn("e", Callee::algorithm(CG::CEXP), {dbl()}, cdbl());
    CG::Fcn* m = callFcn("m", Callee::algorithm(CG::MAGANG2CMPX), {dbl(), dbl()}, cdbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (double u : kAngles) {
        EXPECT_TRUE(closeInUlps(runComplex(e, {u}), {std::cos(u), std::sin(u)})) << u;
        for (double mag : {0.0, 2.5, -3.0}) {
            EXPECT_TRUE(closeInUlps(runComplex(m, {u, mag}), {mag * std::cos(u), mag * std::sin(u)})) << u << " " << mag;
        }
    }
}

namespace {

struct Atan2Case {
    const char* name;
    double u1, u2, expected;
};

const double kInf = HUGE_VAL;
const double kNaN = std::nan("");

}  // namespace

// With non-finite support: NaN in gives NaN, two infinities the angle of (+-1, +-1), u2 == 0
// +-pi/2 or 0 from the constant pi (also for u2 = -0), otherwise the C library's atan2.
TEST_F(TrigExactTest, Atan2SpecialTable)
{
    CG::Fcn* d = callFcn("d", Callee::intrinsic(CG::INTRINSIC_ATAN2), {dbl(), dbl()}, dbl());
    CG::Fcn* s = callFcn("s", Callee::intrinsic(CG::INTRINSIC_ATAN2), {sgl(), sgl()}, sgl());
    CG::Fcn* plain = callFcn("p", Callee::intrinsic(CG::INTRINSIC_ATAN2).nonFinites(false).withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR),
                             {dbl(), dbl()}, dbl());
    CG::Fcn* c = callFcn("c", Callee::intrinsic(CG::INTRINSIC_ATAN2), {dbl(), dbl()}, cdbl());
    // Only the leaf atan2 stays for the target: the non-finite tests of the special table, later
    // operands of || and &&, are lowered too.
    keep({CG::INTRINSIC_ATAN2});
    for (CG::Fcn* f : {d, s, plain, c}) {
        lowerHere(f);
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& callee : remainingCallees(scope)) {
            EXPECT_EQ(callee, "atan2");
        }
    }
    const Atan2Case cases[] = {
        {"NaN ordinate", kNaN, 1, kNaN},
        {"NaN abscissa", 1, kNaN, kNaN},
        {"+Inf, -Inf", kInf, -kInf, std::atan2(1, -1)},
        {"-Inf, -Inf", -kInf, -kInf, std::atan2(-1, -1)},
        {"+Inf, +Inf", kInf, kInf, std::atan2(1, 1)},
        {"3, 0", 3, 0, 3.141592653589793 / 2},
        {"-3, 0", -3, 0, -(3.141592653589793 / 2)},
        {"0, 0", 0, 0, 0},
        {"0, -0", 0, -0.0, 0},
        {"1, -2", 1, -2, std::atan2(1, -2)},
        {"-1e-300, 5", -1e-300, 5, std::atan2(-1e-300, 5)},
        {"+Inf, 1", kInf, 1, std::atan2(kInf, 1)},
    };
    for (const Atan2Case& k : cases) {
        EXPECT_TRUE(closeInUlps(runDouble(d, {k.u1, k.u2}), k.expected)) << k.name;
        // A complex result is complex(atan2(u1, u2), 0) of the leaf function.
        EXPECT_TRUE(closeInUlps(runComplex(c, {k.u1, k.u2}), {std::atan2(k.u1, k.u2), 0.0})) << k.name;
    }
    // A single result takes pi as 3.1415927 in single.
    EXPECT_EQ(runDouble(s, {3, 0}), static_cast<double>(3.1415927f / 2.0f));
    // Without non-finite support the C library's atan2 answers every case.
    for (const Atan2Case& k : cases) {
        EXPECT_TRUE(closeInUlps(runDouble(plain, {k.u1, k.u2}), std::atan2(k.u1, k.u2))) << k.name;
    }
}
