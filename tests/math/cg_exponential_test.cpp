// Exponentials: a real one stays for the target's exp without a report; a real input into a
// complex result and complex inputs are built of the target's exp, cos and sin (kept for the
// target library here) and compared with std::exp and a long-double reference.
#include "LoweringHarness.hpp"

#include <cmath>
#include <complex>
#include <random>

#include "CoderCases.hpp"
#include "qxir/Assert.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

class ExponentialTest : public qxtest::LoweringTest {
protected:
    ExponentialTest() { keepForTargetLibrary({CG::INTRINSIC_EXP, CG::INTRINSIC_COS, CG::INTRINSIC_SIN}); }
    static Callee expCallee() { return Callee::intrinsic(CG::INTRINSIC_EXP); }
};

TEST_F(ExponentialTest, ARealExponentialStaysForTheTargetWithoutAReport)
{
    callFcn("inlined", expCallee(), {dbl()}, dbl());
    callFcn("shared", expCallee().inlined(false), {sgl()}, sgl());
    std::string before = CG::Printer::print(module);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_THROW);
    lower();
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_EQ(CG::Printer::print(module), before);
    EXPECT_EQ(utilities->numSymbols(), 0u);
}

std::complex<double> runComplex(CG::Interpreter& aInterp, CG::Fcn* aFcn, std::complex<double> aU)
{
    CG::Value y = aInterp.run(aFcn, {aInterp.makeComplex(aFcn->inputType(0), aU.real(), aU.imag())})[0];
    return {y.re().toDouble(), y.im().toDouble()};
}

// On the real axis no cos and sin: exactly e^(re u) + 0i. The body asks nothing of non-finite
// support: these hold with and without.
std::vector<qxtest::FloatCase> complexEdgeCases()
{
    double inf = HUGE_VAL;
    double nan = std::nan("");
    return {
        {"2 + 0i", {{2, 0}}, {std::exp(2.0), 0}},
        {"-745 + 0i", {{-745, 0}}, {std::exp(-745.0), 0}},
        {"inf + 0i", {{inf, 0}}, {inf, 0}},
        {"-inf + 0i", {{-inf, 0}}, {0, 0}},
        {"NaN + 0i", {{nan, 0}}, {nan, 0}},
        {"0 + pi i", {{0, M_PI}}, {std::cos(M_PI), std::sin(M_PI)}},
        {"1 - 2i", {{1, -2}}, {std::exp(1.0) * std::cos(-2.0), std::exp(1.0) * std::sin(-2.0)}},
        {"0 + NaN i", {{0, nan}}, {nan, nan}},
        {"0 + inf i", {{0, inf}}, {nan, nan}},
    };
}

TEST_F(ExponentialTest, EdgeCasesOfRealAndComplexInputs)
{
    Type* d = dbl();
    Type* cd = t().complexType(d);
    CG::Fcn* realToComplex = callFcn("realToComplex", expCallee(), {d}, cd);
    CG::Fcn* cplx = callFcn("cplx", expCallee().inlined(false), {cd}, cd);
    CG::Fcn* narrowing = callFcn("narrowing", expCallee(), {cd}, t().complexType(sgl()));
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            EXPECT_TRUE(n == "exp" || n == "cos" || n == "sin") << n;
        }
    }
    double inf = HUGE_VAL;
    double nan = std::nan("");
    std::vector<qxtest::FloatCase> realCases = {{"1.5", {1.5}, {std::exp(1.5), 0}},
                                                {"-inf", {-inf}, {0, 0}},
                                                {"inf", {inf}, {inf, 0}},
                                                {"NaN", {nan}, {nan, 0}},
                                                {"-0", {-0.0}, {1, 0}}};
    for (const qxtest::FloatCase& c : realCases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), realToComplex, c));
    }
    for (const qxtest::FloatCase& c : complexEdgeCases()) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), cplx, c));
    }
    EXPECT_TRUE(qxtest::checkFloatCase(
        interp(), narrowing,
        {"1 + 1i", {{1, 1}}, {float(std::exp(1.0) * std::cos(1.0)), float(std::exp(1.0) * std::sin(1.0))}}));
}

TEST_F(ExponentialTest, TheSameWithoutNonFiniteSupport)
{
    ctx->target().supportsNonFinites = false;
    Type* cd = t().complexType(dbl());
    CG::Fcn* cplx = callFcn("cplx", expCallee().nonFinites(false), {cd}, cd);
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (const qxtest::FloatCase& c : complexEdgeCases()) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), cplx, c));
    }
}

TEST_F(ExponentialTest, ComplexSamplesWithinThreeUlpsNormwise)
{
    Type* cd = t().complexType(dbl());
    Type* cs = t().complexType(sgl());
    CG::Fcn* cplx = callFcn("cplx", expCallee(), {cd}, cd);
    CG::Fcn* single = callFcn("single", expCallee(), {cs}, cs);
    lower();
    const uint64_t seed = 13;
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> re(-700, 700);
    std::uniform_real_distribution<double> im(-100, 100);
    for (int n = 0; n < 400; ++n) {
        std::complex<double> u(re(random), im(random));
        std::complex<long double> ref = std::exp(std::complex<long double>(u.real(), u.imag()));
        EXPECT_TRUE(qxtest::closeNormwise(runComplex(interp(), cplx, u), ref, 3 * 0x1p-53L)) << u << ", seed " << seed;
        std::complex<float> uf(float(u.real() / 10), float(u.imag()));
        std::complex<long double> refF = std::exp(std::complex<long double>(uf.real(), uf.imag()));
        EXPECT_TRUE(qxtest::closeNormwise(runComplex(interp(), single, uf), refF, 3 * 0x1p-24L))
            << uf << ", seed " << seed;
    }
}

}  // namespace
