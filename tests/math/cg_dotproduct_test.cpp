// Dot products end to end: floating-point real and complex (conjugated) vectors of every
// orientation against an in-order host sum; fixed-point vectors without a fraction correction
// against the exact sum, and with one (slopes other than 1) against the exact model and within
// one lsb of the real-world value; complex fixed-point accumulation in the element loop; empty
// vectors.
#include "LoweringHarness.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace {

using CG::Type;
using CG::Value;
using qxtest::Callee;

class DotProductTest : public qxtest::LoweringTest {
protected:
    Type* mat(Type* aElement, std::vector<size_t> aDims) { return t().staticMatrixType(aElement, aDims); }
    Type* cplx(Type* aBase) { return t().complexType(aBase); }
    static Callee dot() { return Callee::algorithm(CG::DOTPRODUCT); }
};

TEST_F(DotProductTest, RealDoubleVectorsOfEveryOrientation)
{
    const std::vector<size_t> shapes[][2] = {{{3, 1}, {1, 3}}, {{1, 3}, {3, 1}}, {{3}, {3}}, {{3, 1}, {3}}};
    std::mt19937_64 random(41);
    std::uniform_real_distribution<double> any(-100, 100);
    for (const auto& s : shapes) {
        CG::Fcn* f = callFcn("d", dot(), {mat(dbl(), s[0]), mat(dbl(), s[1])}, dbl());
        lower();
        ASSERT_EQ(verifyAll(), "");
        for (int n = 0; n < 20; ++n) {
            std::vector<double> a(3), b(3);
            for (double& v : a) v = any(random);
            for (double& v : b) v = any(random);
            double expected = a[0] * b[0];
            for (int k = 1; k < 3; ++k) {
                expected += a[k] * b[k];
            }
            Value y = interp().run(f, {interp().makeMatrix(f->inputType(0), a), interp().makeMatrix(f->inputType(1), b)})[0];
            EXPECT_EQ(y.re().toDouble(), expected) << "seed 41";
        }
        module->removeSymbol(f);
    }
}

TEST_F(DotProductTest, ComplexDoubleConjugatesTheFirstOperand)
{
    Type* c = cplx(dbl());
    CG::Fcn* f = callFcn("d", dot(), {mat(c, {4}), mat(c, {1, 4})}, c);
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<std::complex<double>> u = {{1, 2}, {-3, 0.5}, {0.25, -4}, {7, 7}};
    std::vector<std::complex<double>> v = {{2, -1}, {1, 1}, {-2, 3}, {0.5, -0.125}};
    std::vector<Value> uv, vv;
    std::complex<double> expected = 0;
    for (size_t k = 0; k < 4; ++k) {
        uv.push_back(interp().makeComplex(c, u[k].real(), u[k].imag()));
        vv.push_back(interp().makeComplex(c, v[k].real(), v[k].imag()));
        expected += std::conj(u[k]) * v[k];
    }
    Value y = interp().run(f, {Value::aggregate(uv), Value::aggregate(vv)})[0];
    EXPECT_EQ(y.re().toDouble(), expected.real());
    EXPECT_EQ(y.im().toDouble(), expected.imag());
}

// Fixed-point real vectors of length 4: u1 s8En3 (slope adjustment a1), u2 s8En2 (a2) into
// s16En4 (ay), rounding to nearest and saturating.
struct FixptDot {
    std::string name;
    double a1, a2, ay;
};

void PrintTo(const FixptDot& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class FixptDotProduct : public DotProductTest, public ::testing::WithParamInterface<FixptDot> {};

TEST_P(FixptDotProduct, MatchesTheExactModelAndTheRealWorldValue)
{
    const FixptDot& c = GetParam();
    Type* u1 = t().fixptType(true, 8, c.a1, -3, 0.0);
    Type* u2 = t().fixptType(true, 8, c.a2, -2, 0.0);
    Type* y = t().fixptType(true, 16, c.ay, -4, 0.0);
    CG::Fcn* f = callFcn("d", dot().withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST), {mat(u1, {4}), mat(u2, {4})}, y);
    lower();
    ASSERT_EQ(verifyAll(), "");
    bool corrected = c.a1 * c.a2 / c.ay != 1.0 || c.a1 != 1.0;
    std::mt19937_64 random(43);
    std::uniform_int_distribution<int> stored(-128, 127);
    for (int n = 0; n < 300; ++n) {
        std::vector<Value> a, b;
        long long sum = 0;  // units of 2^-5
        for (int k = 0; k < 4; ++k) {
            int qa = stored(random), qb = stored(random);
            a.push_back(interp().makeStored(u1, qa));
            b.push_back(interp().makeStored(u2, qb));
            sum += qa * qb;
        }
        int64_t got = interp().run(f, {Value::aggregate(a), Value::aggregate(b)})[0].re().stored().toInt64();
        double real = std::ldexp(static_cast<double>(sum), -5) * c.a1 * c.a2;  // the real-world dot product
        double ideal = real / (c.ay * std::ldexp(1.0, -4));                    // in lsbs of y
        if (!corrected) {
            // The exact sum rounded once: sum / 2 to nearest (ties up).
            EXPECT_EQ(got, static_cast<int64_t>(std::floor(sum / 2.0 + 0.5))) << "seed 43";
        } else {
            // The products on binary points, rounded to 2^-g lsbs of y (g guard bits: one more
            // than the factor needs), scaled by the 32-bit correction and rounded to nearest.
            double factor = c.a1 * c.a2 / c.ay;
            int g = 1 + std::max(0, static_cast<int>(std::ceil(std::log2(factor))));
            double s0 = std::floor(std::ldexp(static_cast<double>(sum), g - 1) + 0.5);
            double model = std::ldexp(s0, -g) * factor;
            EXPECT_LE(std::fabs(static_cast<double>(got) - model), 0.5 + 1e-6) << "seed 43";
            EXPECT_LE(std::fabs(static_cast<double>(got) - ideal), 1.0) << "seed 43";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corrections, FixptDotProduct,
                         ::testing::Values(FixptDot{"binary_points_kind0", 1.0, 1.0, 1.0},
                                           FixptDot{"operand_slopes_kind3", 1.5, 1.25, 1.0},
                                           FixptDot{"result_slope_kind3", 1.0, 1.0, 1.2},
                                           FixptDot{"all_slopes_kind3", 1.75, 1.5, 1.3}),
                         [](const ::testing::TestParamInfo<FixptDot>& aInfo) { return aInfo.param.name; });

TEST_F(DotProductTest, ComplexInt16VectorsAccumulateInTheElementLoop)
{
    Type* c16 = cplx(integer(16));
    CG::Fcn* f = callFcn("d", dot(), {mat(c16, {4}), mat(c16, {4})}, cplx(integer(32)));
    // Scalar complex fixed-point operands: one conjugate product, no loop.
    Type* cf = cplx(fix(true, 8, 2));
    CG::Fcn* s = callFcn("s", dot(), {cf, cf}, cplx(fix(true, 16, 4)));
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::string printed = CG::Printer::print(module);
    EXPECT_NE(printed.find("while"), std::string::npos);
    EXPECT_NE(printed.find("iU"), std::string::npos);
    std::mt19937_64 random(47);
    std::uniform_int_distribution<int> part(-1000, 1000);
    for (int n = 0; n < 50; ++n) {
        std::vector<Value> a, b;
        std::complex<long long> expected = 0;
        for (int k = 0; k < 4; ++k) {
            std::complex<long long> x(part(random), part(random)), z(part(random), part(random));
            a.push_back(Value::complex(interp().makeStored(integer(16), x.real()).re(), interp().makeStored(integer(16), x.imag()).re()));
            b.push_back(Value::complex(interp().makeStored(integer(16), z.real()).re(), interp().makeStored(integer(16), z.imag()).re()));
            expected += std::conj(x) * z;
        }
        Value y = interp().run(f, {Value::aggregate(a), Value::aggregate(b)})[0];
        EXPECT_EQ(y.re().stored().toInt64(), expected.real()) << "seed 47";
        EXPECT_EQ(y.im().stored().toInt64(), expected.imag()) << "seed 47";
    }
    // conj(1.5 + 0.25i) (2 - 0.5i) = 2.875 - 1.25i
    Value y = interp().run(s, {interp().makeComplex(cf, 1.5, 0.25), interp().makeComplex(cf, 2, -0.5)})[0];
    EXPECT_EQ(y.re().toDouble(), 2.875);
    EXPECT_EQ(y.im().toDouble(), -1.25);
}

TEST_F(DotProductTest, EmptyVectorsGiveZeroWithoutReadingAnElement)
{
    CG::Fcn* f = callFcn("d", dot(), {mat(integer(16), {0}), mat(integer(16), {0})}, integer(32));
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(interp().run(f, {Value::aggregate({}), Value::aggregate({})})[0].re().stored().toInt64(), 0);
}

}  // namespace
