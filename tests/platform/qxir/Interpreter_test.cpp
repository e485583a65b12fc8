// The interpreter runs built functions: fixed-point loops, casts and typed arithmetic with the
// node's modes, single-precision rounding, complex values, matrices, pointers and calls; it
// refuses ill-typed IR before running anything, stops with an error on the faults it guards
// against, and bounds the nesting of expressions and calls.
#include "IrFixture.hpp"

#include <cmath>

#include "qxir/ConstFactory.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Region.hpp"

namespace {

using CG::Expr;
using CG::Region;
using CG::Value;
using CG::Var;

// Adds an interpreter on the fixture's context. The base part is constructed first, so ctx can be
// used in this initializer. The interpreter lives for a whole test and keeps prepared functions
// between runs, which matters to tests that destroy functions as they go.
class InterpreterTest : public qxtest::IrFixture {
protected:
    CG::Interpreter interp{ctx.get()};
};

// y = the largest value of u's type whose square does not exceed u, one result bit at a time
// from the top: the shape of the fixed-point square-root bodies.
CG::Fcn* buildBisectionSqrt(qxtest::IrFixture& aFixture, CG::Type* aType, CG::Type* aSquareType)
{
    // The result is built from the top bit down: cand is y with the current bit set, and y takes
    // it over only when its square is still at most u. With u = 4.0 in steps of 1/16, the
    // candidates 128 and 64 are too large, 32 fits exactly, and 48, 40, 36, 34 and 33 are too
    // large, so y stays 32, that is 2.0.
    CG::Fcn* fcn = aFixture.makeFcn("bisect", {{"u", aType}}, {{"y", aType}});
    auto f = aFixture.facade(fcn);
    unsigned wl = CG::FixptType::cast(aType)->wordLength();
    // An integer type of the same width, used to write bit patterns. Reinterpreting 128 as an
    // 8-bit type with 4 fraction bits gives 8.0, whereas a cast would try to keep the value 128,
    // which is out of range.
    CG::Type* bits = f->intT(wl, false);
    CG::Var* y = fcn->outputVar(0);
    CG::Var* bit = f->localV(aType, "bit");
    CG::Var* cand = f->localV(aType, "cand");
    CG::Var* i = f->localV(f->indexT(), "i");
    Region* body = f->basicBlockR(f->assignS(cand, f->bitwiseOrE(f->derefE(y), f->derefE(bit))));
    // The product is computed in aSquareType, which has to hold it exactly or the comparison goes
    // wrong. For 8 bits with 4 fraction bits, the largest square is 255 * 255 = 65025 in steps of
    // 1/256, which fits 16 unsigned bits.
    body->append(f->ifR(f->lessThanEqualE(f->multiplyE(f->derefE(cand), f->derefE(cand), aSquareType),
                                          f->derefE(fcn->inputVar(0))),
                        f->basicBlockR(f->assignS(y, f->derefE(cand)))));
    // Runs whether or not the candidate was kept, so each pass tries the next lower bit. The shift
    // works on the stored bits: 128, 64, ... 1.
    body->append(f->assignS(bit, f->shiftRightLogicE(f->derefE(bit), f->sint32E(1))));
    Region* all = f->basicBlockR(f->assignS(y, f->fxpReInterpretE(f->constE(f->numericC(bits, 0)), aType)));
    // Only the top bit is set: 2^7 = 128 for a word length of 8.
    all->append(f->assignS(bit, f->fxpReInterpretE(f->constE(f->numericC(bits, std::ldexp(1.0, int(wl) - 1))), aType)));
    // The bound is the last value of the index and is included, so wl - 1 gives wl passes, one for
    // each bit.
    all->append(f->forLoopR(i, f->sint32E(int32_t(wl) - 1), body));
    f->insertRegionAtEnd(all);
    fcn->cfg()->makeCompact();
    return fcn;
}

// Builds the function once and runs it on all 256 stored inputs, comparing stored integers so that
// no rounding in the check can hide a wrong last bit.
TEST_F(InterpreterTest, BisectionSquareRootOfEveryUnsignedEightBitInput)
{
    CG::Type* u8En4 = fixT(false, 8, 4);
    CG::Fcn* fcn = buildBisectionSqrt(*this, u8En4, fixT(false, 16, 8));
    ASSERT_EQ(verify(fcn), "");
    for (int q = 0; q < 256; ++q) {
        std::vector<Value> out = interp.run(fcn, {interp.makeStored(u8En4, q)});
        // Largest k with (k/16)^2 <= q/16, that is k^2 <= 16 q.
        int k = static_cast<int>(std::floor(std::sqrt(16.0 * q)));
        while (k * k > 16 * q) {
            --k;
        }
        ASSERT_EQ(out[0].re().stored().toInt64(), k) << "stored input " << q;
    }
}

// The product is exact in double and is then quantised once, by the modes on the node. Counted in
// steps of 0.25, 0.7 * 0.5 is 1.4 steps, so floor gives 1 and ceiling 2; 100 * 0.5 is 200 steps,
// which saturates to 127 or wraps to 200 - 256 = -56, that is -14.
TEST_F(InterpreterTest, CastsAndArithmeticUseTheNodesModes)
{
    struct Case {
        const char* name;
        int rounding;
        int overflow;
        double input;     // real-world value of a double input
        double expected;  // of the fixpt<s,8,-2> result of (u * 0.5)
    };
    // u * 0.5 exactly, then into fixpt<s,8,-2> (steps of 0.25, range -32 .. 31.75).
    std::vector<Case> cases = {
        {"floor", FXP_ROUND_FLOOR, OVERFLOW_MODE_WRAP, 0.7, 0.25},
        {"ceiling", FXP_ROUND_CEIL, OVERFLOW_MODE_WRAP, 0.7, 0.5},
        {"zero", FXP_ROUND_ZERO, OVERFLOW_MODE_WRAP, -0.7, -0.25},
        {"simplest", FXP_ROUND_SIMPLEST, OVERFLOW_MODE_WRAP, -0.7, -0.5},
        {"nearest, tie toward +inf", FXP_ROUND_NEAREST, OVERFLOW_MODE_WRAP, -0.25, 0.0},
        {"round, tie away from zero", FXP_ROUND_ROUND, OVERFLOW_MODE_WRAP, -0.25, -0.25},
        {"convergent, tie to even", FXP_ROUND_CONVERGENT, OVERFLOW_MODE_WRAP, 0.75, 0.5},
        {"saturate", FXP_ROUND_FLOOR, OVERFLOW_MODE_SATURATE, 100.0, 31.75},
        {"wrap", FXP_ROUND_FLOOR, OVERFLOW_MODE_WRAP, 100.0, -14.0},
        {"portable wrap", FXP_ROUND_FLOOR, OVERFLOW_MODE_PORTWRAP, 100.0, -14.0},
    };
    CG::Type* s8En2 = fixT(true, 8, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Fcn* fcn = makeFcn("scale", {{"u", dbl()}}, {{"y", s8En2}});
        CG::MathModes modes(c.overflow, c.rounding);
        // The modes go in through the facade, which puts them on the nodes it builds; the
        // multiplication below names none itself.
        auto f = facade(fcn, &modes);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(
            fcn->outputVar(0), f->multiplyE(f->derefE(fcn->inputVar(0)), f->numericConstE(dbl(), 0.5), s8En2))));
        ASSERT_EQ(verify(fcn), "");
        EXPECT_EQ(interp.run(fcn, {interp.make(dbl(), c.input)})[0].toDouble(), c.expected);
        // Drops what the interpreter prepared for this function before the function is destroyed,
        // since the next round makes a new one under the same name.
        interp.forgetPreparedFunctions();
        CG::cg_fcn_destroy(fcn);
    }
}

// Infinities go to the ends of the range and NaN to 0 even though the node's mode is wrap. Finite
// values do follow the mode: 300 wraps to 300 - 256 = 44.
TEST_F(InterpreterTest, FloatToIntegerCastsOfNonFiniteValues)
{
    CG::Type* i8 = intT(8);
    CG::Fcn* fcn = makeFcn("toInt", {{"u", dbl()}}, {{"y", i8}});
    auto f = facade(fcn);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), f->castE(f->derefE(fcn->inputVar(0)), i8))));
    auto run = [&](double aIn) { return interp.run(fcn, {interp.make(dbl(), aIn)})[0].toDouble(); };
    EXPECT_EQ(run(std::nan("")), 0.0);
    EXPECT_EQ(run(HUGE_VAL), 127.0);
    EXPECT_EQ(run(-HUGE_VAL), -128.0);
    EXPECT_EQ(run(-2.5), -3.0);  // floor, the mode of a facade made without modes
    EXPECT_EQ(run(300.0), 44.0);  // wrap
}

// The inputs are chosen so that rounding once and rounding twice differ. The exact product is 1 -
// 2^-26, which rounds to 1 in single, so adding -1 gives 0. Computed in double and rounded only at
// the end, the result would be -2^-26.
TEST_F(InterpreterTest, SingleIsRoundedAfterEveryOperation)
{
    CG::Type* sgl = types().singleType();
    CG::Fcn* fcn = makeFcn("fma", {{"a", sgl}, {"b", sgl}, {"c", sgl}}, {{"y", sgl}});
    auto f = facade(fcn);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(
        fcn->outputVar(0), f->addE(f->multiplyE(f->derefE(fcn->inputVar(0)), f->derefE(fcn->inputVar(1))),
                                   f->derefE(fcn->inputVar(2))))));
    float a = 1.0f + std::ldexp(1.0f, -13);
    float b = 1.0f - std::ldexp(1.0f, -13);
    float c = -1.0f;
    // volatile makes the host store the product as a single before it adds, so that it cannot keep
    // extra precision or fuse the two operations.
    volatile float product = a * b;
    volatile float expected = product + c;
    double once = static_cast<double>(a) * static_cast<double>(b) + static_cast<double>(c);
    // Checks the example itself: if both ways gave the same number, the comparison at the end
    // would prove nothing.
    ASSERT_NE(static_cast<double>(expected), static_cast<double>(static_cast<float>(once)));
    Value y = interp.run(fcn, {interp.make(sgl, a), interp.make(sgl, b), interp.make(sgl, c)})[0];
    EXPECT_EQ(y.re().toFloat(), expected);
}

TEST_F(InterpreterTest, ComplexValues)
{
    CG::Type* cd = types().complexType(dbl());
    CG::Type* cfx = types().complexType(fixT(true, 16, 8));
    CG::Fcn* fcn = makeFcn("cplx", {{"a", cd}, {"b", cd}, {"p", cfx}}, {{"prod", cd}, {"quot", cd}, {"fxsq", cfx}});
    auto f = facade(fcn);
    // Builds a new read on each call, so that in(2) can serve as both operands of the square; one
    // node could not have two parents.
    auto in = [&](unsigned aIndex) { return f->derefE(fcn->inputVar(aIndex)); };
    f->insertRegionAtEnd(f->basicBlockR({
        f->assignS(fcn->outputVar(0), f->multiplyE(in(0), in(1))),
        f->assignS(fcn->outputVar(1), f->divisionE(in(0), in(1))),
        f->assignS(fcn->outputVar(2), f->multiplyE(in(2), in(2), cfx)),
    }));
    ASSERT_EQ(verify(fcn), "");
    std::vector<Value> out =
        interp.run(fcn, {interp.makeComplex(cd, 1, 2), interp.makeComplex(cd, 3, -4), interp.makeComplex(cfx, 1.5, -0.25)});
    EXPECT_EQ(out[0].toString(), "(11 + 2i)");  // (1+2i)(3-4i)
    // -0.2 and 0.4 are not exact in binary, so these are compared within a few units in the last
    // place, unlike the exact results around them.
    EXPECT_DOUBLE_EQ(out[1].re().toDouble(), -0.2);  // (1+2i)/(3-4i) = -0.2 + 0.4i
    EXPECT_DOUBLE_EQ(out[1].im().toDouble(), 0.4);
    // (1.5 - 0.25i)^2 = 2.1875 - 0.75i, exact in fixpt<s,16,-8>.
    EXPECT_EQ(out[2].toString(), "(2.1875 - 0.75i)");
}

TEST_F(InterpreterTest, MatricesAndPointers)
{
    CG::Type* m23 = types().staticMatrixType(dbl(), {2, 3});
    // twice(double[2x3] m) -> (double[2x3] y, double total): y(i) = 2 m(i) for every element,
    // through element references, and the total of y.
    CG::Fcn* fcn = makeFcn("twice", {{"m", m23}}, {{"y", m23}, {"total", dbl()}});
    // Elements are addressed by one index that runs over the whole matrix, 0 to 5 for 2x3, without
    // a separate row and column.
    auto f = facade(fcn);
    Var* i = f->localV(f->indexT(), "i");
    Var* y = fcn->outputVar(0);
    Var* total = fcn->outputVar(1);
    // The left side is a reference to an element, an address to write through, while the right
    // side reads an element out of the matrix value.
    Region* body = f->basicBlockR(
        f->assignS(f->matrixElementRefE(f->varE(y), f->derefE(i)),
                   f->multiplyE(f->matrixElementE(f->derefE(fcn->inputVar(0)), f->derefE(i)), f->numericConstE(dbl(), 2))));
    // Reads back, through the address of y, the element that the statement before it has just
    // written. The order matters: total sums the doubled values, 2 * 21 = 42.
    body->append(f->assignS(total, f->addE(f->derefE(total), f->elementE(f->varE(y), f->derefE(i)))));
    // total is read in the loop's first pass, so it needs a value first; a read before any
    // assignment stops the run.
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(total, f->numericConstE(dbl(), 0))));
    f->insertRegionAtEnd(f->forLoopR(i, f->sint32E(5), body));
    ASSERT_EQ(verify(fcn), "");
    std::vector<Value> out = interp.run(fcn, {interp.makeMatrix(m23, {1, 2, 3, 4, 5, 6})});
    EXPECT_EQ(out[0].toString(), "[2, 4, 6, 8, 10, 12]");
    EXPECT_EQ(out[1].toDouble(), 42.0);
}

// Operands and results are given and compared as stored integers, because a real value in double
// could not carry 2^62 + 1. The remainder takes the sign of the dividend: -7 by 3 leaves -1, not
// 2.
TEST_F(InterpreterTest, FixedPointRemaindersAreExact)
{
    struct Case {
        const char* name;
        CG::Type* a;
        int64_t aStored;
        CG::Type* b;
        int64_t bStored;
        CG::Type* result;
        int64_t expectedStored;
    };
    CG::Type* i64 = intT(64);
    CG::Type* s16En4 = fixT(true, 16, 4);
    // Its steps of 1/2 are coarser than those of the other operand. The stored 3 is 1.5, or 24
    // sixteenths, so 92 leaves 92 - 3 * 24 = 20 sixteenths, which is 1.25.
    CG::Type* s8En1 = fixT(true, 8, 1);
    std::vector<Case> cases = {
        // 2^62 = 4^31 leaves 1 modulo 3; a double quotient would be off by hundreds.
        {"beyond the precision of a double", i64, (int64_t(1) << 62) + 1, i64, 3, i64, 2},
        {"truncated toward zero", intT(16), -7, intT(16), 3, intT(16), -1},
        // 5.75 = 3 * 1.5 + 1.25 and -5.75 = -3 * 1.5 - 1.25, in steps of 1/16.
        {"operands of different scaling", s16En4, 92, s8En1, 3, s16En4, 20},
        {"a negative fraction", s16En4, -92, s8En1, 3, s16En4, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Fcn* fcn = makeFcn("rem", {{"a", c.a}, {"b", c.b}}, {{"y", c.result}});
        auto f = facade(fcn);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(
            fcn->outputVar(0), f->moduloE(f->derefE(fcn->inputVar(0)), f->derefE(fcn->inputVar(1)), c.result))));
        ASSERT_EQ(verify(fcn), "");
        Value y = interp.run(fcn, {interp.makeStored(c.a, c.aStored), interp.makeStored(c.b, c.bStored)})[0];
        EXPECT_EQ(y.re().stored().toInt64(), c.expectedStored);
        interp.forgetPreparedFunctions();
        CG::cg_fcn_destroy(fcn);
    }
}

// The input has 8 fraction bits and the result 2, so the conjugate must quantise as well as change
// the sign. 1.37890625 is 5.515625 quarters, floored to 5.
TEST_F(InterpreterTest, AConjugateQuantisesBothPartsToItsType)
{
    CG::Type* wide = types().complexType(fixT(true, 16, 8));
    CG::Type* narrow = types().complexType(fixT(true, 8, 2));
    CG::Fcn* fcn = makeFcn("conj", {{"z", wide}}, {{"y", narrow}});
    auto f = facade(fcn);
    // Operations are made directly with the node factory here, which takes the result type as
    // given: narrower than the operand in this case.
    CG::NodeFactory nodes(fcn->cfg());
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), nodes.opExpr(CG::OP_CONJ, narrow, CG::MathModes(),
                                                                                   {f->derefE(fcn->inputVar(0))}))));
    ASSERT_EQ(verify(fcn), "");
    // Floor to quarters: 1.37890625 - 0.5i gives 1.25 + 0.5i.
    Value y = interp.run(fcn, {interp.makeComplex(wide, 1.37890625, -0.5)})[0];
    EXPECT_EQ(y.toString(), "(1.25 + 0.5i)");
    // Equal numbers are not enough. Each part must also carry the narrow element type, or later
    // arithmetic on the value would work with the wrong scaling.
    EXPECT_EQ(y.re().type(), interp.dataType(narrow));
    EXPECT_EQ(y.im().type(), interp.dataType(narrow));
}

// Covers both ways of calling: divmod hands back two results through addresses, and square returns
// one as a value. Between them, r carries the remainder from the first statement to the second.
TEST_F(InterpreterTest, CallsOfFunctionsWithGraphsSingleAndMultiOutput)
{
    CG::Fcn* divmod = makeFcn("divmod", {{"a", intT(16)}, {"b", intT(16)}}, {{"q", intT(16)}, {"r", intT(16)}});
    {
        // The quotient is rounded toward zero: -17 / 5 gives -3, so r = -17 + 15 = -2 and its
        // square is 4. With floor, q would be -4, r 3 and the square 9.
        CG::MathModes zero(OVERFLOW_MODE_WRAP, FXP_ROUND_ZERO);
        auto f = facade(divmod, &zero);
        Expr* a = f->derefE(divmod->inputVar(0));
        Expr* b = f->derefE(divmod->inputVar(1));
        // The second statement reads the output q that the first has assigned, so they must stay
        // in this order. It clones a and b because the originals already belong to the division.
        f->insertRegionAtEnd(f->basicBlockR({
            f->assignS(divmod->outputVar(0), f->divisionE(a, b)),
            f->assignS(divmod->outputVar(1),
                       f->minusE(a->clone(), f->multiplyE(f->derefE(divmod->outputVar(0)), b->clone()))),
        }));
    }
    CG::Fcn* square = makeFcn("square", {{"u", intT(16)}}, {{"y", intT(16)}});
    {
        auto f = facade(square);
        Expr* u = f->derefE(square->inputVar(0));
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(square->outputVar(0), f->multiplyE(u, u->clone()))));
    }
    CG::Fcn* top = makeFcn("top", {{"a", intT(16)}, {"b", intT(16)}}, {{"q", intT(16)}, {"rr", intT(16)}});
    auto f = facade(top);
    Var* r = f->localV(intT(16), "r");
    f->insertRegionAtEnd(f->basicBlockR({
        f->exprS(f->multiOutputCallE(divmod, {f->derefE(top->inputVar(0)), f->derefE(top->inputVar(1))},
                                     {f->varE(top->outputVar(0)), f->varE(r)})),
        f->assignS(top->outputVar(1), f->callE(square, {f->derefE(r)})),
    }));
    // The reports are joined so that one comparison covers all three functions; an empty string
    // means that none of them had anything to report.
    ASSERT_EQ(verify(top) + verify(divmod) + verify(square), "");
    std::vector<Value> out = interp.run(top, {interp.make(intT(16), -17), interp.make(intT(16), 5)});
    EXPECT_EQ(out[0].toDouble(), -3.0);
    EXPECT_EQ(out[1].toDouble(), 4.0);
}

// A function of elements called with matrices where it takes elements applies element by
// element: the matrices and the result share one size; a scalar argument goes to every element.
TEST_F(InterpreterTest, AnElementWiseCallAppliesItsCalleeToEveryElement)
{
    CG::Type* m = types().staticMatrixType(dbl(), {2, 3});
    CG::Fcn* scaled = makeFcn("scaled", {{"u", dbl()}, {"k", dbl()}}, {{"y", dbl()}});
    {
        auto f = facade(scaled);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(
            scaled->outputVar(0), f->addE(f->multiplyE(f->derefE(scaled->inputVar(0)), f->derefE(scaled->inputVar(1))),
                                          f->numericConstE(dbl(), 1)))));
    }
    CG::Fcn* top = makeFcn("top", {{"u", m}, {"k", dbl()}}, {{"y", m}});
    auto f = facade(top);
    // The result type m, passed with the call, is what asks for the element-wise form, since
    // scaled itself returns a double. The scalar k is used for each element: 1 * 10 + 1 = 11 up to
    // 6 * 10 + 1 = 61.
    f->insertRegionAtEnd(f->basicBlockR(
        f->assignS(top->outputVar(0), f->callE(scaled, {f->derefE(top->inputVar(0)), f->derefE(top->inputVar(1))}, m))));
    ASSERT_EQ(verify(top), "");
    std::vector<Value> out = interp.run(top, {interp.makeMatrix(m, {1, 2, 3, 4, 5, 6}), interp.make(dbl(), 10)});
    EXPECT_EQ(out[0].toString(), "[11, 21, 31, 41, 51, 61]");

    // Matrices of different sizes, or a scalar result, do not fit.
    CG::Type* other = types().staticMatrixType(dbl(), {3, 2});
    // Holds two faulty calls: one whose result has the shape 3x2 for an input of 2x3, and one
    // whose result is a scalar. Both are looked for in one report, so the verifier has to go on
    // after the first.
    CG::Fcn* bad = makeFcn("bad", {{"u", m}}, {{"y", other}, {"s", dbl()}});
    auto b = facade(bad);
    b->insertRegionAtEnd(b->basicBlockR({
        b->assignS(bad->outputVar(0), b->callE(scaled, {b->derefE(bad->inputVar(0)), b->numericConstE(dbl(), 1)}, other)),
        b->assignS(bad->outputVar(1), b->callE(scaled, {b->derefE(bad->inputVar(0)), b->numericConstE(dbl(), 1)}, dbl())),
    }));
    std::string report = verify(bad);
    EXPECT_NE(report.find("input 0 of an element-wise call of scaled has type double[2x3] where the result is double[3x2]"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("an element-wise call of scaled whose result double is not a matrix of double"),
              std::string::npos)
        << report;
}

TEST_F(InterpreterTest, AKeptCallRunsTheHostFunctionOfItsImplementation)
{
    // Has to be set before the call is built, because it marks abs as having an implementation.
    // The call is then kept and run by name, where a call of an intrinsic without one stops the
    // run.
    ctx->intrinsicDefaults(CG::INTRINSIC_ABS).hasTflImpl = true;
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(
        fcn->outputVar(0), f->getIntrinsicFcnCall(CG::INTRINSIC_ABS, dbl(), dbl(), f->derefE(fcn->inputVar(0)), nullptr))));
    EXPECT_EQ(interp.run(fcn, {interp.make(dbl(), -2.5)})[0].toDouble(), 2.5);
    int calls = 0;
    // A host function gets the interpreter, the callee and the input values, and returns one value
    // per output. The value is made with the callee's own output type, as a value of another type
    // would be refused.
    interp.registerHostFunction("abs", [&calls](CG::Interpreter& aIn, const CG::Fcn* aCallee, const std::vector<Value>&) {
        ++calls;
        return std::vector<Value>{aIn.make(aCallee->outputType(0), 7.0)};
    });
    // The same function is run again without being rebuilt or forgotten. The new 7.0 and the count
    // of 1 show that a registration takes effect on a function that has already run.
    EXPECT_EQ(interp.run(fcn, {interp.make(dbl(), -2.5)})[0].toDouble(), 7.0);
    EXPECT_EQ(calls, 1);
}

// These faults depend on the values met during a run, so the verifier accepts each function and
// the error comes only while it executes. Each row builds one faulty value, which the loop then
// assigns to y.
TEST_F(InterpreterTest, FaultsStopTheRunWithAnErrorThatNamesThem)
{
    struct Case {
        const char* name;
        // May also add statements of its own before it returns the value. The loop appends the
        // assignment to y afterwards, so those statements run first.
        std::function<Expr*(CG::FixptConstructionFacade&, CG::Fcn*)> build;  // the value assigned to y
        const char* message;
    };
    CG::Type* u8 = intT(8, false);
    CG::Type* m3 = types().staticMatrixType(u8, {3});
    // A pointer that no one sets. Globals start as zero, so reading through it meets a null
    // pointer, while a local without a value is a fault of another kind, covered by the row after
    // it.
    CG::Var* global = ctx->newVar(ctx->intern("p"), types().pointerType(u8), CG::Var::GLOBAL, 0, nullptr);
    module->addSymbol(global);
    auto u = [](auto& f, auto* fcn) { return f.derefE(fcn->inputVar(0)); };
    std::vector<Case> cases = {
        {"element outside a matrix",
         [&](auto& f, auto* fcn) {
             // m is filled before it is read, so that the index is the only fault; otherwise the
             // read of an unassigned variable would stop the run first.
             CG::Var* m = f.localV(m3, "m");
             CG::Const* table = CG::ConstFactory(ctx.get()).matrixFromDoubles(m3, nullptr, nullptr, {1, 2, 3});
             f.insertRegionAtEnd(f.basicBlockR(f.assignS(m, f.constE(table))));
             return f.matrixElementE(f.derefE(m), u(f, fcn));
         },
         "f: `m[u]`: element 8 outside a matrix of 3 elements"},
        {"read through a null pointer (a global starts as zero)",
         [&](auto& f, auto*) { return f.derefE(f.derefE(global)); }, "f: `*p`: a read or write through a null pointer"},
        {"read of a variable before any assignment", [&](auto& f, auto*) { return f.derefE(f.localV(u8, "v")); },
         "f: `v`: a read of v before any assignment to it"},
        {"a loop index that wraps around",
         [&](auto& f, auto* fcn) {
             // An 8-bit signed index ends at 127 and can never reach 300. Without the check, the
             // loop would wrap around and go on for ever.
             CG::Var* i = f.localV(intT(8), "i");
             f.insertRegionAtEnd(f.forLoopR(i, f.numericConstE(intT(16), 300), f.basicBlockR(f.commentS("body"))));
             return u(f, fcn);
         },
         "f: `for (i = 0; i <= 300; i++)`: the loop index wraps around before it reaches the last value 300"},
        {"fixed-point division by zero",
         [&](auto& f, auto* fcn) { return f.divisionE(u(f, fcn), f.numericConstE(u8, 0), u8); }, "f: `u / 0U`: "},
        {"shift outside the word length", [&](auto& f, auto* fcn) { return f.shiftLeftE(u(f, fcn), u(f, fcn)); },
         "f: `u << u`: a shift by 8 outside the word length 8"},
        {"call of an intrinsic that is not lowered",
         [&](auto& f, auto* fcn) { return f.getIntrinsicFcnCall(CG::INTRINSIC_SQRT, u8, u8, u(f, fcn), nullptr); },
         "a call of the intrinsic sqrt (16), which is not lowered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Fcn* fcn = makeFcn("f", {{"u", u8}}, {{"y", u8}});
        auto f = facade(fcn);
        Expr* value = c.build(*f, fcn);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), value)));
        ASSERT_EQ(verify(fcn), "");
        try {
            // The input 8 is picked to trip two rows at once: it is past the 3 elements of m, and
            // a shift by 8 equals the word length of uint8.
            interp.run(fcn, {interp.make(u8, 8)});
            ADD_FAILURE() << "no error";
        } catch (const CG::InterpreterError& e) {
            // Compares only as many characters as the expected text has, so a row may fix just the
            // start of a message, as the division by zero does.
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << e.what();
        }
        CG::cg_fcn_destroy(fcn);
    }
}

// Functions with ill-typed IR in a branch that is never taken.
class InterpreterRefusalTest : public InterpreterTest {
protected:
    CG::Type* u8 = intT(8, false);
    CG::Type* m3 = types().staticMatrixType(dbl(), {3});
    CG::Type* cd = types().complexType(dbl());
    CG::Type* cfx = types().complexType(fixT(true, 16, 8));
    CG::Type* fraction = fixT(true, 16, 4);
    // g and two serve as callees for the rows about wrong arguments, results and output counts.
    // Their graphs stay empty, which does not matter, as the calls are refused or never reached.
    CG::Fcn* g = makeFcn("g", {{"x", dbl()}}, {{"r", dbl()}});
    CG::Fcn* two = makeFcn("two", {{"x", dbl()}}, {{"r0", dbl()}, {"r1", dbl()}});
    CG::Fcn* fcn = nullptr;
    std::unique_ptr<CG::FixptConstructionFacade> f;
    // Builds nodes with exactly the types it is given. That is how the rows get ill-typed
    // expressions into the graph.
    std::unique_ptr<CG::NodeFactory> nf;
    CG::Var* local = nullptr;  // double v
    CG::Var* index = nullptr;  // fixpt<s,16,-4> i

    // f(u, d, m, c, z) -> y, with the locals v and i: y = u; if (false) { aNeverTaken }
    void makeF(const std::function<Region*()>& aNeverTaken)
    {
        fcn = makeFcn("f", {{"u", u8}, {"d", dbl()}, {"m", m3}, {"c", cd}, {"z", cfx}}, {{"y", u8}});
        f = facade(fcn);
        nf.reset(new CG::NodeFactory(fcn->cfg()));
        local = f->localV(dbl(), "v");
        index = f->localV(fraction, "i");
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), in(0))));
        // aNeverTaken is called only here, after the graph, the factory and both locals exist,
        // because the rows' functions use those members. With null, the branch stays empty.
        f->insertRegionAtEnd(f->ifR(f->boolE(false), aNeverTaken ? aNeverTaken() : nullptr));
    }
    // A new read of input aIndex: 0 is u, 1 d, 2 m, 3 c and 4 z. These names turn up in the
    // expected messages.
    Expr* in(unsigned aIndex) { return nf->derefExpr(nf->varExpr(fcn->inputVar(aIndex))); }
    Expr* op(CG::OP aOp, CG::Type* aType, std::vector<Expr*> aOperands)
    {
        return nf->opExpr(aOp, aType, CG::MathModes(), std::move(aOperands));
    }
    Region* block(Expr* aExpr)
    {
        Region* r = nf->basicBlockRegion();
        r->append(nf->exprStmt(aExpr));
        return r;
    }
    // One value for each parameter of f, in order and of the exact types. A mismatch here would be
    // refused for itself and hide the error a row is about.
    std::vector<Value> inputs()
    {
        return {interp.make(u8, 1), interp.make(dbl(), 2), interp.makeMatrix(m3, {1, 2, 3}),
                interp.makeComplex(cd, 1, 1), interp.makeComplex(cfx, 1, 1)};
    }
};

// Each row puts one faulty region under if (false). The whole function has to be checked before
// its first statement: the run must fail with the exact message although the faulty code would not
// be reached.
TEST_F(InterpreterRefusalTest, IllTypedIrIsRefusedBeforeTheRunEvenOnAPathNotTaken)
{
    struct Case {
        const char* name;
        std::function<Region*()> neverTaken;
        const char* message;
    };
    // Destroyed before any call to it is built, while the pointer stays in use. The call can still
    // be built and printed as gone(d), and it is refused when the caller is prepared.
    CG::Fcn* gone = makeFcn("gone", {{"x", dbl()}}, {{"r", dbl()}});
    CG::cg_fcn_destroy(gone);
    // The value 1.0 is a whole number, but its type has 4 fraction bits. Indices and shift amounts
    // are judged by type, so even this one does not fit.
    auto fractionalOne = [&]() { return nf->constExpr(f->numericC(fraction, 1.0)); };
    std::vector<Case> cases = {
        {"a matrix compared with a scalar",
         [&]() {
             return block(op(CG::OP_EQ, boolT(), {in(2), f->numericConstE(dbl(), 0)}));
         },
         "f: `m == 0.0`: operand types (double[3], double) and result type boolean do not fit =="},
        {"a pointer compared with a value",
         [&]() {
             return block(op(CG::OP_EQ, boolT(), {nf->varExpr(local), in(1)}));
         },
         "f: `&v == d`: operand types (double*, double) and result type boolean do not fit =="},
        {"a fractional index",
         [&]() {
             return block(op(CG::OP_MATRIX_ELEMENT, dbl(), {in(2), fractionalOne()}));
         },
         "f: `m[fixpt<s,16,-4>(1.0)]`: operand types (double[3], fixpt<s,16,-4>) and result type double do not fit "
         "element"},
        {"a fractional shift amount",
         [&]() {
             return block(op(CG::OP_SHL, u8, {in(0), fractionalOne()}));
         },
         "f: `u << fixpt<s,16,-4>(1.0)`: operand types (uint8, fixpt<s,16,-4>) and result type uint8 do not fit <<"},
        {"a complex operand of an operation with a real result",
         [&]() {
             return block(op(CG::OP_ADD, dbl(), {in(3), in(1)}));
         },
         "f: `double(c + d)`: operand types (cdouble, double) and result type double do not fit +"},
        {"an assignment of another type", [&]() { return block(nf->assignExpr(nf->varExpr(local), in(0))); },
         "f: `v = u`: operand types (double*, uint8) and result type double do not fit ="},
        {"an argument of another type than its parameter", [&]() { return block(nf->callExpr(g, {in(0)})); },
         "f: `g(u)`: input 0 of a call of g has type uint8 where double is expected"},
        {"a call with an input too many",
         [&]() {
             return block(nf->callExpr(g, {in(1), in(1)}));
         },
         "f: `g(d, d)`: a call of g with 2 inputs where it takes 1"},
        {"a call whose value has another type than the callee's output",
         [&]() { return block(nf->callExpr(g, {in(1)}, CG::MathModes(), u8)); },
         "f: `g(d)`: operand types (fcn(double) -> (double), double) and result type uint8 do not fit call"},
        {"a call with an output too few",
         [&]() { return block(nf->multiOutputCallExpr(two, {in(1)}, {nf->varExpr(local)})); },
         "f: `two(d; &v)`: operand types (fcn(double) -> (double, double), double, double*) and result type void "
         "do not fit multi-output call"},
        {"a call of a destroyed function", [&]() { return block(nf->callExpr(gone, {in(1)})); },
         "f: `gone(d)`: a call of the destroyed function gone"},
        {"a constant element index outside the matrix",
         [&]() {
             // A constant index can be checked without running anything, so it is refused up
             // front. An index that comes from an input is found only when the element is read.
             return block(op(CG::OP_MATRIX_ELEMENT, dbl(), {in(2), f->sint32E(3)}));
         },
         "f: `m[3]`: element 3 outside a matrix of 3 elements"},
        {"a constant shift amount outside the word length",
         [&]() {
             return block(op(CG::OP_SHL, u8, {in(0), f->sint32E(8)}));
         },
         "f: `u << 8`: a shift by 8 outside the word length 8"},
        {"a fixed-point division by a complex value",
         [&]() {
             return block(op(CG::OP_DIV, cfx, {in(4), in(4)}));
         },
         "f: `z / z`: a fixed-point division by a complex value"},
        {"a remainder of a fixed-point and a floating-point operand",
         [&]() {
             return block(op(CG::OP_MOD, dbl(), {in(0), in(1)}));
         },
         "f: `double(u % d)`: a remainder of fixpt<u,8,0> and double the interpreter cannot compute exactly"},
        {"math modes outside the numbered modes",
         [&]() {
             // The modes are overflow first, then rounding. The rounding 42 has no name, so the
             // expression is printed with a question mark.
             return block(nf->opExpr(CG::OP_ADD, u8, CG::MathModes(0, 42), {in(0), in(0)}));
         },
         "f: `uint8[?](u + u)`: math modes outside the numbered modes (rounding 42, overflow 0)"},
        {"a condition that is not numeric", [&]() { return nf->ifRegion(nf->varExpr(local), block(in(1)), nullptr); },
         "f: `if (&v)`: a condition of type double*"},
        {"a fractional loop index", [&]() { return nf->forLoopRegion(index, f->sint32E(2), block(in(1))); },
         "f: `for (i = 0; i <= 2; i++)`: a loop index of type fixpt<s,16,-4>"},
    };
    // The control case: the same function with an empty branch runs and gives y = u = 1. A refusal
    // below is therefore due to the row's region. It also leaves a function for the first pass of
    // the loop to destroy.
    makeF(nullptr);
    ASSERT_EQ(interp.run(fcn, inputs())[0].toDouble(), 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::cg_fcn_destroy(fcn);
        makeF(c.neverTaken);
        try {
            interp.run(fcn, inputs());
            ADD_FAILURE() << "no error";
        } catch (const CG::InterpreterError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // y = u stands before the branch and would have counted if the run had started. As the
        // control run above did execute it, 0 also means that the count starts afresh with a
        // refused run.
        EXPECT_EQ(interp.statementsExecuted(), 0u);
    }
}

// The fault is in the callee, and the call to it is never taken. Preparing f still has to follow
// the call and check bad, and the message names bad, not f.
TEST_F(InterpreterRefusalTest, AnIllTypedCalleeIsRefusedBeforeItsCallerRuns)
{
    CG::Fcn* bad = makeFcn("bad", {{"x", dbl()}}, {{"r", dbl()}});
    {
        auto b = facade(bad);
        CG::NodeFactory n(bad->cfg());
        Expr* x = n.derefExpr(n.varExpr(bad->inputVar(0)));
        b->insertRegionAtEnd(b->basicBlockR(
            b->assignS(bad->outputVar(0), n.opExpr(CG::OP_ADD, dbl(), CG::MathModes(), {x, b->numericConstE(cd, 1)}))));
    }
    makeF([&]() { return block(nf->callExpr(bad, {in(1)})); });
    // Nothing of a refused preparation is kept: the second attempt is refused as well.
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "run" : "prepareAll");
        try {
            // The first pass runs f and the second only prepares it. Both branches have type void,
            // so that they fit in one conditional expression.
            running ? (void)interp.run(fcn, inputs()) : interp.prepareAll(fcn);
            ADD_FAILURE() << "no error";
        } catch (const CG::InterpreterError& e) {
            EXPECT_STREQ(e.what(),
                         "bad: `double(x + complex(1.0, 0.0))`: operand types (double, cdouble) and result type "
                         "double do not fit +");
        }
    }
    EXPECT_EQ(interp.statementsExecuted(), 0u);
}

// The verifier cannot see what the host passes in, so inputs, host results and globals are checked
// against their declared types at run time. One function serves all the rows: u steers what ext
// returns, and e decides whether it is called.
TEST_F(InterpreterTest, ValuesFromTheHostMustFitTheirTypes)
{
    CG::Type* u8 = intT(8, false);
    // A function with a signature but no graph; it runs through the host function registered under
    // its name.
    CG::Fcn* ext = CG::ConstFactory(ctx.get()).externFcn("ext", {dbl()}, {u8});
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}, {"e", boolT()}}, {{"y", u8}});
    auto f = facade(fcn);
    // if (e) y = ext(u): y stays unassigned when e is false.
    f->insertRegionAtEnd(
        f->ifR(f->derefE(fcn->inputVar(1)),
               f->basicBlockR(f->assignS(fcn->outputVar(0), f->callE(ext, {f->derefE(fcn->inputVar(0))})))));
    ASSERT_EQ(verify(fcn), "");
    // ext(u): no outputs for u < 0, a double for u >= 100, else u.
    interp.registerHostFunction("ext", [u8, aDouble = dbl()](CG::Interpreter& aIn, const CG::Fcn*,
                                                             const std::vector<Value>& aInputs) {
        double u = aInputs[0].toDouble();
        if (u < 0) {
            return std::vector<Value>{};
        }
        return std::vector<Value>{u >= 100 ? aIn.make(aDouble, u) : aIn.make(u8, u)};
    });
    struct Case {
        const char* name;
        std::vector<Value> inputs;
        const char* message;  // empty: y is 5
    };
    Value yes = interp.make(boolT(), 1);
    std::vector<Case> cases = {
        {"the inputs fit", {interp.make(dbl(), 5), yes}, ""},
        {"an input of another type",
         {interp.make(u8, 5), yes},
         "run of f: input 0 (u) is fixpt<u,8,0> where double is expected"},
        {"an input too few", {interp.make(dbl(), 5)}, "run of f with 1 inputs where it takes 2"},
        {"a host function without its output",
         {interp.make(dbl(), -1), yes},
         "the host function ext gave 0 outputs for the call of ext, which has 1"},
        {"a host output of another type",
         {interp.make(dbl(), 100), yes},
         "the host function ext gave output 0 as double where the call of ext has uint8"},
        {"an output never assigned",
         {interp.make(dbl(), 5), interp.make(boolT(), 0)},
         "f returns without assigning its output y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(interp.run(fcn, c.inputs)[0].toDouble(), 5.0);
            // Reached only when the run raised no error, so a row that expects a message and runs
            // through fails here.
            EXPECT_STREQ(c.message, "");
        } catch (const CG::InterpreterError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    CG::Var* global = ctx->newVar(ctx->intern("g"), u8, CG::Var::GLOBAL, 0, nullptr);
    try {
        // The type is checked when the global is set, before any run that might read it.
        interp.setGlobal(global, interp.make(dbl(), 1));
        ADD_FAILURE() << "no error";
    } catch (const CG::InterpreterError& e) {
        EXPECT_STREQ(e.what(), "the global g set to double where uint8 is expected");
    }
}

// y = ((u + 1) + 1) + ... with aAdditions additions, around aInner (default: u itself).
Expr* additionsAround(CG::NodeFactory& aNodes, CG::Fcn* aFcn, unsigned aAdditions, Expr* aInner = nullptr)
{
    // The new addition takes the previous one as its first operand, so the tree leans left and
    // grows one level for each addition. It is built in a loop, so its depth costs no stack here.
    CG::Type* d = aFcn->inputType(0);
    Expr* acc = aInner ? aInner : aNodes.derefExpr(aNodes.varExpr(aFcn->inputVar(0)));
    for (unsigned i = 0; i < aAdditions; ++i) {
        CG::Const* one = aFcn->ctx()->newNumericConst(nullptr, d, CG::ScalarValue{0, 1.0}, CG::ScalarValue());
        acc = aNodes.opExpr(CG::OP_ADD, d, CG::MathModes(), {acc, aNodes.constExpr(one)});
    }
    return acc;
}

// Inserts the assignment ahead of the end edge of the graph, so that it runs after anything
// already there.
void assignOutput(CG::Fcn* aFcn, CG::NodeFactory& aNodes, Expr* aValue)
{
    Region* r = aNodes.basicBlockRegion();
    r->append(aNodes.exprStmt(aNodes.assignExpr(aNodes.varExpr(aFcn->outputVar(0)), aValue)));
    aFcn->cfg()->insertRegion(aFcn->cfg()->endEdge(), r);
}

// Turns the error into text, so that a run that wrongly succeeds shows up as "no error" in the
// comparison. Only interpreter errors are caught; another exception would end the test.
std::string runError(CG::Interpreter& aInterp, const CG::Fcn* aFcn, const std::vector<Value>& aInputs)
{
    try {
        aInterp.run(aFcn, aInputs);
    } catch (const CG::InterpreterError& e) {
        return e.what();
    }
    return "no error";
}

// The interpreter and the verifier apply the same limit and print the same statement. The 100000
// levels are far past the 256 allowed, and the message shows only the outermost ones, with ... for
// the rest.
TEST_F(InterpreterTest, AnExpressionDeeperThanTheLimitIsRefused)
{
    CG::Fcn* fcn = makeFcn("deep", {{"u", dbl()}}, {{"y", dbl()}});
    CG::NodeFactory nodes(fcn->cfg());
    assignOutput(fcn, nodes, additionsAround(nodes, fcn, 100000));
    EXPECT_EQ(runError(interp, fcn, {interp.make(dbl(), 0)}),
              "deep: `y = ((... + ...) + 1.0) + 1.0;`: an expression nested deeper than 256 levels");
    EXPECT_EQ(verify(fcn),
              "deep: statement `y = ((... + ...) + 1.0) + 1.0;`: an expression nested deeper than 256 levels\n");
}

// <name>0 calls <name>1 calls ... <name>End, each call aLevels operand levels deep in its
// statement (under additions of 1); <name>End adds 1 to u 253 times, as deep as an expression
// may be. <name>0 computes u + aCalls * (aLevels - 2) + 253.
CG::Fcn* callChain(qxtest::IrFixture& aFixture, const std::string& aName, unsigned aCalls, unsigned aLevels)
{
    CG::Type* d = aFixture.dbl();
    CG::Fcn* callee = aFixture.makeFcn((aName + "End").c_str(), {{"u", d}}, {{"y", d}});
    CG::NodeFactory last(callee->cfg());
    // 253 additions fill the limit of 256 exactly: the assignment is one level, the additions 253,
    // and the read and its variable one each.
    assignOutput(callee, last, additionsAround(last, callee, 253));
    // Works from the end of the chain outward, because a caller needs its callee to exist. The
    // last one made has the number 0 and is returned; with aCalls = 0 that is the End function
    // itself.
    for (unsigned i = aCalls; i-- > 0;) {
        CG::Fcn* caller = aFixture.makeFcn((aName + std::to_string(i)).c_str(), {{"u", d}}, {{"y", d}});
        CG::NodeFactory nodes(caller->cfg());
        Expr* call = nodes.callExpr(callee, {nodes.derefExpr(nodes.varExpr(caller->inputVar(0)))});
        // The assignment and the call take a level each, so aLevels - 2 additions put the call at
        // the wanted depth. aLevels must be at least 2, as the subtraction is unsigned.
        assignOutput(caller, nodes, additionsAround(nodes, caller, aLevels - 2, call));
        callee = caller;
    }
    return callee;
}

// Two limits bound the nesting, on calls and on operand levels summed along the chain. Each row
// runs a chain that just fits one of them, then one call more. For "deep", 4 calls of 254 levels
// make 1016 of 1024, and a fifth makes 1270. For "many", 256 calls of 4 levels reach both limits
// exactly.
TEST_F(InterpreterTest, TheDeepestNestingTheLimitsAllowRunsAndOneLevelMoreIsRefused)
{
    struct Case {
        const char* name;
        unsigned calls;
        unsigned levels;      // of each call in its statement
        const char* refusal;  // of one call more
    };
    std::vector<Case> cases = {
        {"deep", CG::Interpreter::MAX_NESTED_LEVELS / 254, 254,
         "calls and expressions nested deeper than 1024 operand levels at deepOverEnd"},
        {"many", CG::Interpreter::MAX_CALL_DEPTH, CG::Interpreter::MAX_NESTED_LEVELS / CG::Interpreter::MAX_CALL_DEPTH,
         "calls nested deeper than 256 at manyOverEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Fcn* top = callChain(*this, c.name, c.calls, c.levels);
        ASSERT_EQ(verify(top), "");
        // The result counts the additions, so it shows that each function in the chain ran: 0.5 +
        // 4 * 252 + 253 = 1261.5 for "deep" and 0.5 + 256 * 2 + 253 = 765.5 for "many".
        EXPECT_EQ(interp.run(top, {interp.make(dbl(), 0.5)})[0].toDouble(), 0.5 + c.calls * (c.levels - 2) + 253);
        // The longer chain gets names of its own, so the refusal can name the function where the
        // limit was passed: the End function, entered by the extra call.
        CG::Fcn* over = callChain(*this, std::string(c.name) + "Over", c.calls + 1, c.levels);
        EXPECT_EQ(runError(interp, over, {interp.make(dbl(), 0.5)}), c.refusal);
    }
}

TEST_F(InterpreterTest, ADeepChainOfCallsOrARecursionStopsAtTheCallLimit)
{
    // At 3 levels per call, 256 calls take only 768 of the 1024 operand levels, so it is the call
    // limit that is met. k0 is the function being run; the 257th call would enter k257.
    CG::Fcn* chain = callChain(*this, "k", 1000, 3);
    EXPECT_EQ(runError(interp, chain, {interp.make(dbl(), 0)}), "calls nested deeper than 256 at k257");
    // rec(u) -> y: y = rec(u)
    CG::Fcn* rec = makeFcn("rec", {{"u", dbl()}}, {{"y", dbl()}});
    CG::NodeFactory nodes(rec->cfg());
    assignOutput(rec, nodes, nodes.callExpr(rec, {nodes.derefExpr(nodes.varExpr(rec->inputVar(0)))}));
    // A recursion without an end is well typed, so the verifier accepts it and the call limit is
    // what stops it.
    ASSERT_EQ(verify(rec), "");
    EXPECT_EQ(runError(interp, rec, {interp.make(dbl(), 0)}), "calls nested deeper than 256 at rec");
}

TEST_F(InterpreterTest, AStepLimitEndsALoopThatNeverEnds)
{
    CG::Fcn* fcn = makeFcn("spin", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    f->insertRegionAtEnd(f->whileR(f->boolE(true), f->basicBlockR(f->commentS("forever"))));
    // The loop body holds nothing but a comment, and the run still has to reach the limit: an
    // empty loop must use up steps too, or it would hang. The limit stays on this interpreter,
    // which the next test does not share.
    interp.setStepLimit(1000);
    try {
        interp.run(fcn, {interp.make(dbl(), 0)});
        FAIL() << "the loop ended";
    } catch (const CG::InterpreterError& e) {
        EXPECT_STREQ(e.what(), "spin: the step limit of 1000 statements was reached");
    }
}

TEST_F(InterpreterTest, LogicalOperatorsEvaluateTheirSecondOperandOnlyWhenNeeded)
{
    // y = (i < 3) && (m[i] > 0): with i = 3 the element read would be out of range.
    CG::Type* m3 = types().staticMatrixType(dbl(), {3});
    CG::Fcn* fcn = makeFcn("guarded", {{"m", m3}, {"i", intT(32)}}, {{"y", boolT()}});
    auto f = facade(fcn);
    // The node itself goes into the comparison, and the element read gets a clone, because both
    // operands of the && need an i of their own.
    Expr* i = f->derefE(fcn->inputVar(1));
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(
        fcn->outputVar(0), f->logicalAndE(f->lessThanE(i, f->sint32E(3)),
                                          f->greaterThanE(f->matrixElementE(f->derefE(fcn->inputVar(0)), i->clone()),
                                                          f->numericConstE(dbl(), 0))))));
    Value m = interp.makeMatrix(m3, {1, -1, 2});
    // With i = 3 the first operand is false and the result is 0. Had the second been evaluated,
    // the read past the 3 elements would have ended the run with an error.
    EXPECT_EQ(interp.run(fcn, {m, interp.make(intT(32), 3)})[0].toDouble(), 0.0);
    // With i = 2 the first operand is true, so the second decides: m[2] is 2, which is greater
    // than 0.
    EXPECT_EQ(interp.run(fcn, {m, interp.make(intT(32), 2)})[0].toDouble(), 1.0);
    EXPECT_GT(interp.nodesEvaluated(), 0u);
}

}  // namespace
