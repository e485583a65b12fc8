// Squared magnitudes, products and scalar quotients end to end, against in-order host
// arithmetic and exact integers: matrix products of every shape the product coder forms, a
// scalar times a matrix element by element, complex operands, and division by zero and
// INT_MIN / -1 in integer and fixed-point quotients.
#include "LoweringHarness.hpp"

#include <cmath>
#include <complex>
#include <random>

namespace {

using CG::Type;
using CG::Value;
using qxtest::Callee;

class ArithmeticTest : public qxtest::LoweringTest {
protected:
    Type* mat(Type* aElement, std::vector<size_t> aDims) { return t().staticMatrixType(aElement, aDims); }
    Type* cplx(Type* aBase) { return t().complexType(aBase); }
    std::vector<double> values(const Value& aMatrix)
    {
        std::vector<double> out;
        for (const Value& e : aMatrix.elements()) {
            out.push_back(e.re().toDouble());
        }
        return out;
    }
};

TEST_F(ArithmeticTest, SquaredMagnitudeAddsTheSquaresInTheRealTypeOfY)
{
    CG::Fcn* cd = callFcn("cd", Callee::algorithm(CG::MAGSQUARED), {cplx(dbl())}, dbl());
    CG::Fcn* cs = callFcn("cs", Callee::algorithm(CG::MAGSQUARED), {cplx(sgl())}, sgl());
    // Without a record the products are typed in y's real base: s8En2 parts into s16En4 exactly.
    CG::Fcn* cf = callFcn("cf", Callee::algorithm(CG::MAGSQUARED), {cplx(fix(true, 8, 2))}, fix(false, 16, 4));
    CG::Fcn* ri = callFcn("ri", Callee::algorithm(CG::MAGSQUARED), {integer(16)}, integer(32));
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> any(-1e3, 1e3);
    for (int n = 0; n < 100; ++n) {
        double re = any(random), im = any(random);
        EXPECT_EQ(interp().run(cd, {interp().makeComplex(cplx(dbl()), re, im)})[0].re().toDouble(), re * re + im * im);
        float fr = float(re), fi = float(im);
        EXPECT_EQ(interp().run(cs, {interp().makeComplex(cplx(sgl()), fr, fi)})[0].re().toFloat(), fr * fr + fi * fi);
    }
    for (int qr = -128; qr < 128; qr += 5) {
        for (int qi = -128; qi < 128; qi += 7) {
            Value u = Value::complex(interp().makeStored(fix(true, 8, 2), qr).re(), interp().makeStored(fix(true, 8, 2), qi).re());
            EXPECT_EQ(interp().run(cf, {u})[0].re().stored().toInt64(), qr * qr + qi * qi);
        }
    }
    EXPECT_EQ(runStored(ri, {-32768}), 1073741824);
}

// a (m x k) times b (k x n) summed over k in order, in double.
std::vector<double> hostProduct(const std::vector<double>& a, const std::vector<double>& b, size_t m, size_t k, size_t n)
{
    std::vector<double> y(m * n);
    for (size_t j = 0; j < n; ++j) {
        for (size_t i = 0; i < m; ++i) {
            double acc = a[i] * b[j * k];
            for (size_t l = 1; l < k; ++l) {
                acc += a[i + l * m] * b[l + j * k];
            }
            y[i + j * m] = acc;
        }
    }
    return y;
}

TEST_F(ArithmeticTest, ProductsOfMatricesAreBitExactAgainstTheInOrderSum)
{
    struct Shape {
        std::vector<size_t> a, b;
        size_t m, k, n;
    };
    const Shape shapes[] = {{{3, 1}, {1, 4}, 3, 1, 4}, {{1, 3}, {3, 1}, 1, 3, 1}, {{2, 2}, {2, 2}, 2, 2, 2}, {{2, 3}, {3}, 2, 3, 1}};
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> any(-10, 10);
    for (const Shape& s : shapes) {
        Type* y = s.m == 1 && s.n == 1 ? dbl() : mat(dbl(), {s.m, s.n});
        CG::Fcn* f = callFcn("p", Callee::algorithm(CG::MULTIPLY), {mat(dbl(), s.a), mat(dbl(), s.b)}, y);
        lower();
        ASSERT_EQ(verifyAll(), "");
        std::vector<double> a(s.m * s.k), b(s.k * s.n);
        for (double& v : a) v = any(random);
        for (double& v : b) v = any(random);
        Value got = interp().run(f, {interp().makeMatrix(f->inputType(0), a), interp().makeMatrix(f->inputType(1), b)})[0];
        std::vector<double> expected = hostProduct(a, b, s.m, s.k, s.n);
        EXPECT_EQ(got.isAggregate() ? values(got) : std::vector<double>{got.re().toDouble()}, expected) << s.m << "x" << s.k << "x" << s.n;
        module->removeSymbol(f);
    }
}

TEST_F(ArithmeticTest, AScalarTimesAMatrixKeepsTheMatrixShape)
{
    // 2 times a 3x4 matrix is 3x4, not 1x4; a 3x4 matrix times a scalar is 3x4, not 3x1.
    Type* m = mat(dbl(), {3, 4});
    CG::Fcn* left = callFcn("left", Callee::algorithm(CG::MULTIPLY), {dbl(), m}, m);
    CG::Fcn* right = callFcn("right", Callee::algorithm(CG::MULTIPLY), {m, integer(8)}, m);
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<double> b = {1, -2, 3, 0.5, 7, 8, -9, 10, 11, 12, 0.25, -1};
    std::vector<Value> in = {interp().make(dbl(), 2.0), interp().makeMatrix(m, b)};
    std::vector<double> twice;
    for (double v : b) twice.push_back(2 * v);
    EXPECT_EQ(values(interp().run(left, in)[0]), twice);
    EXPECT_EQ(values(interp().run(right, {interp().makeMatrix(m, b), interp().make(integer(8), 2)})[0]), twice);
}

TEST_F(ArithmeticTest, ComplexAndFixedPointProducts)
{
    // A complex operand with a real T gives a complex product.
    CG::Fcn* c = callFcn("c", Callee::algorithm(CG::MULTIPLY).withOperationType(dbl()), {cplx(dbl()), dbl()}, cplx(dbl()));
    // Fixed-point rows and columns: every product exact, the sum rounded once into y.
    Type* row = mat(fix(true, 8, 3), {1, 3});
    Type* col = mat(fix(true, 8, 2), {3, 1});
    CG::Fcn* fx = callFcn("fx", Callee::algorithm(CG::MULTIPLY).withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST), {row, col},
                          fix(true, 8, 1));
    lower();
    ASSERT_EQ(verifyAll(), "");
    Value got = interp().run(c, {interp().makeComplex(cplx(dbl()), 1.5, -2), interp().make(dbl(), 3)})[0];
    EXPECT_EQ(got.re().toDouble(), 4.5);
    EXPECT_EQ(got.im().toDouble(), -6.0);
    std::mt19937_64 random(31);
    std::uniform_int_distribution<int> stored(-128, 127);
    for (int n = 0; n < 200; ++n) {
        std::vector<Value> a, b;
        long long sum = 0;  // units of 2^-5
        for (int k = 0; k < 3; ++k) {
            int qa = stored(random), qb = stored(random);
            a.push_back(interp().makeStored(fix(true, 8, 3), qa));
            b.push_back(interp().makeStored(fix(true, 8, 2), qb));
            sum += qa * qb;
        }
        long long q = static_cast<long long>(std::floor(sum / 16.0 + 0.5));
        long long expected = std::max(-128LL, std::min(127LL, q));
        EXPECT_EQ(interp().run(fx, {Value::aggregate(a), Value::aggregate(b)})[0].re().stored().toInt64(), expected)
            << "seed 31, sum " << sum;
    }
}

TEST_F(ArithmeticTest, QuotientsGuardAZeroDivisorAndFollowTheOverflowModeForIntMinByMinusOne)
{
    Type* s8 = integer(8);
    CG::Fcn* left = callFcn("left", Callee::algorithm(CG::MLDIVIDE), {dbl(), dbl()}, dbl());
    CG::Fcn* right = callFcn("right", Callee::algorithm(CG::MRDIVIDE), {dbl(), dbl()}, dbl());
    CG::Fcn* wrap = callFcn("wrap", Callee::algorithm(CG::MRDIVIDE).withModes(OVERFLOW_MODE_WRAP, FXP_ROUND_ZERO), {s8, s8}, s8);
    CG::Fcn* sat = callFcn("sat", Callee::algorithm(CG::MLDIVIDE).withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR), {s8, s8}, s8);
    Type* u8En4 = fix(false, 8, 4);
    CG::Fcn* fx = callFcn("fx", Callee::algorithm(CG::MRDIVIDE), {u8En4, u8En4}, u8En4);
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(left, {2, 6}), 3.0);
    EXPECT_EQ(runDouble(right, {6, 2}), 3.0);
    EXPECT_EQ(runDouble(right, {1, 0}), HUGE_VAL);
    // x / 0: the largest value for x > 0, the smallest for x < 0, 0 for 0.
    EXPECT_EQ(runStored(wrap, {5, 0}), 127);
    EXPECT_EQ(runStored(wrap, {-5, 0}), -128);
    EXPECT_EQ(runStored(wrap, {0, 0}), 0);
    EXPECT_EQ(runStored(sat, {0, -5}), -128);  // left division: input 1 / input 0
    EXPECT_EQ(runStored(fx, {3, 0}), 255);
    // INT_MIN / -1 wraps to INT_MIN, or saturates.
    EXPECT_EQ(runStored(wrap, {-128, -1}), -128);
    EXPECT_EQ(runStored(sat, {-1, -128}), 127);
    // Every other pair: the quotient rounded toward zero (wrap) or down (sat).
    EXPECT_TRUE(sweepStoredPairs(wrap, [](int64_t a, int64_t b) -> int64_t {
        return b == 0 ? (a > 0 ? 127 : a < 0 ? -128 : 0) : static_cast<int8_t>(static_cast<uint8_t>((a / b) & 0xFF));
    }));
    EXPECT_TRUE(sweepStoredPairs(sat, [](int64_t a, int64_t b) -> int64_t {
        if (a == 0) {
            return b > 0 ? 127 : b < 0 ? -128 : 0;
        }
        return std::min<int64_t>(127, static_cast<int64_t>(std::floor(static_cast<double>(b) / static_cast<double>(a))));
    }));
}

}  // namespace
