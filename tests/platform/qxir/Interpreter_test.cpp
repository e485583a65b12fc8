// The interpreter runs built functions: fixed-point loops, casts and typed arithmetic with the
// node's modes, single-precision rounding, complex values, matrices, pointers and calls, and it
// stops with an error on the faults it guards against.
#include "IrFixture.hpp"

#include <cmath>

#include "qxir/Interpreter.hpp"
#include "qxir/Region.hpp"

namespace {

using CG::Expr;
using CG::Region;
using CG::Value;
using CG::Var;

class InterpreterTest : public qxtest::IrFixture {
protected:
    CG::Interpreter interp{ctx.get()};
};

// y = the largest value of u's type whose square does not exceed u, one result bit at a time
// from the top: the shape of the fixed-point square-root bodies.
CG::Fcn* buildBisectionSqrt(qxtest::IrFixture& aFixture, CG::Type* aType, CG::Type* aSquareType)
{
    CG::Fcn* fcn = aFixture.makeFcn("bisect", {{"u", aType}}, {{"y", aType}});
    auto f = aFixture.facade(fcn);
    unsigned wl = CG::FixptType::cast(aType)->wordLength();
    CG::Type* bits = f->intT(wl, false);
    CG::Var* y = fcn->outputVar(0);
    CG::Var* bit = f->localV(aType, "bit");
    CG::Var* cand = f->localV(aType, "cand");
    CG::Var* i = f->localV(f->indexT(), "i");
    Region* body = f->basicBlockR(f->assignS(cand, f->bitwiseOrE(f->derefE(y), f->derefE(bit))));
    body->append(f->ifR(f->lessThanEqualE(f->multiplyE(f->derefE(cand), f->derefE(cand), aSquareType),
                                          f->derefE(fcn->inputVar(0))),
                        f->basicBlockR(f->assignS(y, f->derefE(cand)))));
    body->append(f->assignS(bit, f->shiftRightLogicE(f->derefE(bit), f->sint32E(1))));
    Region* all = f->basicBlockR(f->assignS(y, f->fxpReInterpretE(f->constE(f->numericC(bits, 0)), aType)));
    all->append(f->assignS(bit, f->fxpReInterpretE(f->constE(f->numericC(bits, std::ldexp(1.0, int(wl) - 1))), aType)));
    all->append(f->forLoopR(i, f->sint32E(int32_t(wl) - 1), body));
    f->insertRegionAtEnd(all);
    fcn->cfg()->makeCompact();
    return fcn;
}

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
        auto f = facade(fcn, &modes);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(
            fcn->outputVar(0), f->multiplyE(f->derefE(fcn->inputVar(0)), f->numericConstE(dbl(), 0.5), s8En2))));
        ASSERT_EQ(verify(fcn), "");
        EXPECT_EQ(interp.run(fcn, {interp.make(dbl(), c.input)})[0].toDouble(), c.expected);
        interp.forgetPreparedFunctions();
        CG::cg_fcn_destroy(fcn);
    }
}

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
    volatile float product = a * b;
    volatile float expected = product + c;
    double once = static_cast<double>(a) * static_cast<double>(b) + static_cast<double>(c);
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
    auto f = facade(fcn);
    Var* i = f->localV(f->indexT(), "i");
    Var* y = fcn->outputVar(0);
    Var* total = fcn->outputVar(1);
    Region* body = f->basicBlockR(
        f->assignS(f->matrixElementRefE(f->varE(y), f->derefE(i)),
                   f->multiplyE(f->matrixElementE(f->derefE(fcn->inputVar(0)), f->derefE(i)), f->numericConstE(dbl(), 2))));
    body->append(f->assignS(total, f->addE(f->derefE(total), f->elementE(f->varE(y), f->derefE(i)))));
    f->insertRegionAtEnd(f->forLoopR(i, f->sint32E(5), body));
    ASSERT_EQ(verify(fcn), "");
    std::vector<Value> out = interp.run(fcn, {interp.makeMatrix(m23, {1, 2, 3, 4, 5, 6})});
    EXPECT_EQ(out[0].toString(), "[2, 4, 6, 8, 10, 12]");
    EXPECT_EQ(out[1].toDouble(), 42.0);
}

TEST_F(InterpreterTest, CallsOfFunctionsWithGraphsSingleAndMultiOutput)
{
    CG::Fcn* divmod = makeFcn("divmod", {{"a", intT(16)}, {"b", intT(16)}}, {{"q", intT(16)}, {"r", intT(16)}});
    {
        CG::MathModes zero(OVERFLOW_MODE_WRAP, FXP_ROUND_ZERO);
        auto f = facade(divmod, &zero);
        Expr* a = f->derefE(divmod->inputVar(0));
        Expr* b = f->derefE(divmod->inputVar(1));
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
    ASSERT_EQ(verify(top) + verify(divmod) + verify(square), "");
    std::vector<Value> out = interp.run(top, {interp.make(intT(16), -17), interp.make(intT(16), 5)});
    EXPECT_EQ(out[0].toDouble(), -3.0);
    EXPECT_EQ(out[1].toDouble(), 4.0);
}

TEST_F(InterpreterTest, AKeptCallRunsTheHostFunctionOfItsImplementation)
{
    ctx->intrinsicDefaults(CG::INTRINSIC_ABS).hasTflImpl = true;
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(
        fcn->outputVar(0), f->getIntrinsicFcnCall(CG::INTRINSIC_ABS, dbl(), dbl(), f->derefE(fcn->inputVar(0)), nullptr))));
    EXPECT_EQ(interp.run(fcn, {interp.make(dbl(), -2.5)})[0].toDouble(), 2.5);
    int calls = 0;
    interp.registerHostFunction("abs", [&calls](CG::Interpreter& aIn, const CG::Fcn* aCallee, const std::vector<Value>&) {
        ++calls;
        return std::vector<Value>{aIn.make(aCallee->outputType(0), 7.0)};
    });
    EXPECT_EQ(interp.run(fcn, {interp.make(dbl(), -2.5)})[0].toDouble(), 7.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(InterpreterTest, FaultsStopTheRunWithAnErrorThatNamesThem)
{
    struct Case {
        const char* name;
        std::function<Expr*(CG::FixptConstructionFacade&, CG::Fcn*)> build;  // the value assigned to y
        const char* message;
    };
    CG::Type* u8 = intT(8, false);
    CG::Type* m3 = types().staticMatrixType(u8, {3});
    std::vector<Case> cases = {
        {"element outside a matrix",
         [&](auto& f, auto*) { return f.matrixElementE(f.derefE(f.localV(m3, "m")), f.sint32E(3)); },
         "f: `m[3]`: element 3 outside a matrix of 3 elements"},
        {"read through a null pointer",
         [&](auto& f, auto*) { return f.derefE(f.derefE(f.localV(f.pointerT(u8), "p"))); },
         "f: `*p`: a read or write through a null pointer"},
        {"fixed-point division by zero",
         [&](auto& f, auto* fcn) { return f.divisionE(f.derefE(fcn->inputVar(0)), f.numericConstE(u8, 0), u8); },
         "f: `u / 0U`: "},
        {"shift outside the word length",
         [&](auto& f, auto* fcn) { return f.shiftLeftE(f.derefE(fcn->inputVar(0)), f.sint32E(8)); },
         "f: `u << 8`: a shift by 8 outside the word length 8"},
        {"call of an intrinsic that is not lowered",
         [&](auto& f, auto* fcn) { return f.getIntrinsicFcnCall(CG::INTRINSIC_SQRT, u8, u8, f.derefE(fcn->inputVar(0)), nullptr); },
         "a call of the intrinsic sqrt (16), which is not lowered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Fcn* fcn = makeFcn("f", {{"u", u8}}, {{"y", u8}});
        auto f = facade(fcn);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), c.build(*f, fcn))));
        ASSERT_EQ(verify(fcn), "");
        try {
            interp.run(fcn, {interp.make(u8, 3)});
            ADD_FAILURE() << "no error";
        } catch (const CG::InterpreterError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << e.what();
        }
        CG::cg_fcn_destroy(fcn);
    }
}

TEST_F(InterpreterTest, AStepLimitEndsALoopThatNeverEnds)
{
    CG::Fcn* fcn = makeFcn("spin", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    f->insertRegionAtEnd(f->whileR(f->boolE(true), f->basicBlockR(f->commentS("forever"))));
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
    Expr* i = f->derefE(fcn->inputVar(1));
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(
        fcn->outputVar(0), f->logicalAndE(f->lessThanE(i, f->sint32E(3)),
                                          f->greaterThanE(f->matrixElementE(f->derefE(fcn->inputVar(0)), i->clone()),
                                                          f->numericConstE(dbl(), 0))))));
    Value m = interp.makeMatrix(m3, {1, -1, 2});
    EXPECT_EQ(interp.run(fcn, {m, interp.make(intT(32), 3)})[0].toDouble(), 0.0);
    EXPECT_EQ(interp.run(fcn, {m, interp.make(intT(32), 2)})[0].toDouble(), 1.0);
    EXPECT_GT(interp.nodesEvaluated(), 0u);
}

}  // namespace
