// Typed matrix products, transposes and element-wise operations on matrices: the type rules and
// what the interpreter computes, against host loops and exact integer sums.
#include "IrFixture.hpp"

#include <cmath>
#include <complex>
#include <random>

#include "qxir/Interpreter.hpp"

namespace {

using CG::Value;

class MatrixOpsTest : public qxtest::IrFixture {
protected:
    // Equal element types and dimensions are expected to give the same type object, since tests
    // compare the returned pointers.
    CG::Type* mat(CG::Type* aElement, std::vector<size_t> aDims) { return types().staticMatrixType(aElement, aDims); }
    // y = aBuild(u0, u1) in a function of its own.
    template <typename Build>
    CG::Fcn* binary(CG::Type* aA, CG::Type* aB, CG::Type* aY, Build aBuild)
    {
        // The name is fixed, so a test that calls this repeatedly takes the earlier function out
        // of the module first.
        CG::Fcn* fcn = makeFcn("f", {{"u0", aA}, {"u1", aB}}, {{"y", aY}});
        auto f = facade(fcn);
        // Whatever aBuild returns becomes the right-hand side of the single assignment to y. It
        // receives one dereference of each input, and a builder that needs an input twice makes
        // another.
        f->insertRegionAtEnd(f->basicBlockR(
            f->assignS(fcn->outputVar(0), aBuild(*f, f->derefE(fcn->inputVar(0)), f->derefE(fcn->inputVar(1))))));
        fcn->cfg()->makeCompact();
        return fcn;
    }
    // Flattens in element order, which is column-major for a matrix. Only real parts are kept, and
    // a fixed-point element comes back as its real-world value, not its stored integer.
    std::vector<double> values(const Value& aMatrix)
    {
        std::vector<double> out;
        for (const Value& e : aMatrix.elements()) {
            out.push_back(e.re().toDouble());
        }
        return out;
    }
    // Base class members are constructed first, so ctx is already set here.
    CG::Interpreter interp{ctx.get()};
};

TEST_F(MatrixOpsTest, DoubleProductSumsInOrderOverTheInnerIndex)
{
    CG::Type* a = mat(dbl(), {2, 3});
    CG::Type* b = mat(dbl(), {3, 2});
    CG::Type* y = mat(dbl(), {2, 2});
    CG::Fcn* fcn = binary(a, b, y, [&](CG::FixptConstructionFacade& f, CG::Expr* x, CG::Expr* z) {
        return f.matrixMultiplyE(x, z, y);
    });
    ASSERT_EQ(verify(fcn), "");
    // The fixed seed makes a failure repeatable from the sample number in its message.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> any(-1e3, 1e3);
    for (int n = 0; n < 50; ++n) {
        std::vector<double> av(6), bv(6);
        for (double& v : av) v = any(random);
        for (double& v : bv) v = any(random);
        std::vector<double> got = values(interp.run(fcn, {interp.makeMatrix(a, av), interp.makeMatrix(b, bv)})[0]);
        for (size_t j = 0; j < 2; ++j) {
            for (size_t i = 0; i < 2; ++i) {
                // Element (i, k) of a sits at i + 2k and (k, j) of b at k + 3j, so i = j = 1 gives
                // av[1]*bv[3] + av[3]*bv[4] + av[5]*bv[5]. Floating-point addition depends on
                // order and the comparison is exact, so the host loop must add the terms with k
                // rising.
                double acc = av[i] * bv[3 * j];
                for (size_t k = 1; k < 3; ++k) {
                    acc += av[i + 2 * k] * bv[k + 3 * j];
                }
                EXPECT_EQ(got[i + 2 * j], acc) << "seed 3, sample " << n;
            }
        }
    }
}

TEST_F(MatrixOpsTest, FixedPointProductIsQuantisedOnceFromTheExactSum)
{
    // Row s8En2 times column s8En3 into s8En1: the exact sum of the stored products is in units
    // of 2^-5; one rounding to 2^-1 and one overflow check.
    CG::Type* a = mat(fixT(true, 8, 2), {1, 4});
    // The single dimension acts as a column of four, which fits the 1 by 4 row.
    CG::Type* b = mat(fixT(true, 8, 3), {4});
    // A row times a column may be typed as a plain scalar instead of a 1 by 1 matrix.
    CG::Type* y = fixT(true, 8, 1);
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int> stored(-128, 127);
    for (int overflow : {OVERFLOW_MODE_WRAP, OVERFLOW_MODE_SATURATE}) {
        // The modes part on inexact sums: a sum of -24 is -1.5 output steps, which gives -2 for
        // floor, -1 for zero and -1 for nearest, where ties go upwards.
        for (int rounding : {FXP_ROUND_FLOOR, FXP_ROUND_NEAREST, FXP_ROUND_ZERO}) {
            CG::MathModes modes(overflow, rounding);
            CG::Fcn* fcn = binary(a, b, y, [&](CG::FixptConstructionFacade& f, CG::Expr* x, CG::Expr* z) {
                return f.matrixMultiplyE(x, z, y, &modes);
            });
            ASSERT_EQ(verify(fcn), "");
            for (int n = 0; n < 200; ++n) {
                std::vector<Value> av, bv;
                long long sum = 0;  // units of 2^-5
                for (int k = 0; k < 4; ++k) {
                    int qa = stored(random), qb = stored(random);
                    av.push_back(interp.makeStored(fixT(true, 8, 2), qa));
                    bv.push_back(interp.makeStored(fixT(true, 8, 3), qb));
                    // The magnitude stays within 4 * 128 * 128 = 65536, so the later division by
                    // 16.0 in double is exact.
                    sum += static_cast<long long>(qa) * qb;
                }
                // Quantise sum / 16 to an integer stored value.
                long long q = rounding == FXP_ROUND_FLOOR ? static_cast<long long>(std::floor(sum / 16.0))
                              : rounding == FXP_ROUND_ZERO ? sum / 16
                                                           : static_cast<long long>(std::floor(sum / 16.0 + 0.5));
                // Overflow is handled after rounding: q = 200 saturates to 127, while wrapping
                // keeps the low eight bits and reads them as -56.
                long long expected = overflow == OVERFLOW_MODE_SATURATE ? std::max(-128LL, std::min(127LL, q))
                                                                        : static_cast<int8_t>(static_cast<uint8_t>(q & 0xFF));
                Value got = interp.run(fcn, {Value::aggregate(av), Value::aggregate(bv)})[0];
                // Stored integers are compared, so no conversion to a real value can hide a
                // difference.
                EXPECT_EQ(got.re().stored().toInt64(), expected) << "sum " << sum << ", modes " << overflow << "/" << rounding;
            }
            // The next pair of modes builds another function called f in the same scope.
            module->removeSymbol(fcn);
        }
    }
}

TEST_F(MatrixOpsTest, ComplexProductOfAConjugatedRowAndAColumn)
{
    CG::Type* c = types().complexType(dbl());
    CG::Type* row = mat(c, {1, 3});
    CG::Type* col = mat(c, {3, 1});
    CG::Fcn* fcn = binary(row, col, c, [&](CG::FixptConstructionFacade& f, CG::Expr* x, CG::Expr* z) {
        // Only the row is conjugated, matching std::conj(u[k]) * v[k] in the host sum below.
        return f.matrixMultiplyE(f.complexConjugateE(x), z, c);
    });
    ASSERT_EQ(verify(fcn), "");
    std::vector<std::complex<double>> u = {{1, 2}, {-3, 0.5}, {0.25, -4}};
    std::vector<std::complex<double>> v = {{2, -1}, {1, 1}, {-2, 3}};
    std::vector<Value> uv, vv;
    for (size_t k = 0; k < 3; ++k) {
        uv.push_back(interp.makeComplex(c, u[k].real(), u[k].imag()));
        vv.push_back(interp.makeComplex(c, v[k].real(), v[k].imag()));
    }
    Value got = interp.run(fcn, {Value::aggregate(uv), Value::aggregate(vv)})[0];
    // The terms are -5i, -2.5 - 3.5i and -12.5 - 7.25i, adding up to -15 - 15.75i. Each is exact
    // in binary, which is why the parts can be compared with EXPECT_EQ.
    std::complex<double> expected = 0;
    for (size_t k = 0; k < 3; ++k) {
        expected += std::conj(u[k]) * v[k];
    }
    EXPECT_EQ(got.re().toDouble(), expected.real());
    EXPECT_EQ(got.im().toDouble(), expected.imag());
}

TEST_F(MatrixOpsTest, TransposeSwapsRowsAndColumnsAndMakesAVectorARow)
{
    CG::Type* a = mat(dbl(), {2, 3});
    CG::Fcn* fcn = makeFcn("t", {{"u", a}}, {{"y", mat(dbl(), {3, 2})}});
    auto f = facade(fcn);
    CG::Expr* t = f->transposeE(f->derefE(fcn->inputVar(0)));
    // This compares pointers, so transposeE must arrive at the very type object the factory gives
    // for 3 by 2.
    EXPECT_EQ(t->type(), mat(dbl(), {3, 2}));
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), t)));
    fcn->cfg()->makeCompact();
    ASSERT_EQ(verify(fcn), "");
    // Column-major: a = [1 3 5; 2 4 6].
    Value y = interp.run(fcn, {interp.makeMatrix(a, {1, 2, 3, 4, 5, 6})})[0];
    // The result is [1 2; 3 4; 5 6], read down its columns.
    EXPECT_EQ(values(y), (std::vector<double>{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(f->transposeE(f->derefE(fcn->inputVar(0)))->type(), mat(dbl(), {3, 2}));
    // A one-dimensional type counts as a column, so its transpose is 1 by 4. Only the type is
    // checked here; g is not run.
    CG::Fcn* g = makeFcn("v", {{"u", mat(dbl(), {4})}}, {{"y", mat(dbl(), {1, 4})}});
    auto fg = facade(g);
    EXPECT_EQ(fg->transposeE(fg->derefE(g->inputVar(0)))->type(), mat(dbl(), {1, 4}));
}

TEST_F(MatrixOpsTest, ElementwiseArithmeticTakesAScalarWithEveryElement)
{
    CG::Type* s16 = intT(16);
    CG::Type* m = mat(s16, {2, 2});
    CG::Type* y = mat(fixT(true, 16, 1), {2, 2});
    CG::Fcn* fcn = binary(s16, m, y, [&](CG::FixptConstructionFacade& f, CG::Expr* x, CG::Expr* z) {
        CG::Expr* product = f.multiplyE(x, z, m);
        // Input 1 is dereferenced afresh because z already sits inside product. Reinterpreting
        // keeps the stored integer and changes only its scale.
        return f.fxpReInterpretE(f.minusE(product, f.derefE(f.fcn()->inputVar(1)), m), y);
    });
    ASSERT_EQ(verify(fcn), "");
    Value got = interp.run(fcn, {interp.make(s16, 3), interp.makeMatrix(m, {1, -2, 5, 0})})[0];
    // (3 u1 - u1) = 2 u1, read with one fraction bit.
    EXPECT_EQ(values(got), (std::vector<double>{1, -2, 5, 0}));
}

TEST_F(MatrixOpsTest, TypeRulesRefuseMisfittingShapes)
{
    CG::Fcn* fcn = makeFcn("bad", {{"u0", mat(dbl(), {2, 3})}, {"u1", mat(dbl(), {2, 3})}}, {{"y", dbl()}});
    auto f = facade(fcn);
    CG::Expr* a = f->derefE(fcn->inputVar(0));
    CG::Expr* b = f->derefE(fcn->inputVar(1));
    // The checker returns a message for a refused expression and an empty string for an accepted
    // one. Here the inner dimensions, 3 and 2, differ.
    EXPECT_NE(checker.check(f->matrixMultiplyE(a, b, mat(dbl(), {2, 3}))), "");
    // Transposing b makes this 2 by 3 times 3 by 2, which fits a 2 by 2 result. The operands are
    // cloned because a and b already belong to the product above.
    EXPECT_EQ(checker.check(f->matrixMultiplyE(a->clone(), f->transposeE(b->clone()), mat(dbl(), {2, 2}))), "");
    // The operands fit as before, so the scalar result type alone is what gets refused.
    EXPECT_NE(checker.check(f->matrixMultiplyE(a->clone(), f->transposeE(b->clone()), dbl())), "");
    // Both operands are 2 by 3; a 3 by 2 result is refused even though it also has six elements.
    EXPECT_NE(checker.check(f->addE(a->clone(), f->derefE(fcn->inputVar(0)), mat(dbl(), {3, 2}))), "");
    EXPECT_EQ(checker.check(f->addE(a->clone(), f->numericConstE(dbl(), 1), mat(dbl(), {2, 3}))), "");
    // A complex operand needs a complex product.
    CG::Type* c = types().complexType(dbl());
    // The shapes 1 by 2 and 2 by 1 suit a scalar result, which leaves the element type as the only
    // difference between the two checks. Mixing a complex and a real operand is accepted once the
    // result is complex.
    CG::Fcn* g = makeFcn("badc", {{"u0", mat(c, {1, 2})}, {"u1", mat(dbl(), {2, 1})}}, {{"y", dbl()}});
    auto fg = facade(g);
    EXPECT_NE(checker.check(fg->matrixMultiplyE(fg->derefE(g->inputVar(0)), fg->derefE(g->inputVar(1)), dbl())), "");
    EXPECT_EQ(checker.check(fg->matrixMultiplyE(fg->derefE(g->inputVar(0)), fg->derefE(g->inputVar(1)), c)), "");
}

}  // namespace
