// Calls a coder does not handle: each is reported with its reason and left as it was, in both
// modes of the assertion handler, and the module stays as the verifier found it.
#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Assert.hpp"
#include "qxir/TypeTools.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

// One bad call: the module it builds and the report it must give.
struct BadCall {
    const char* name;
    std::function<void(qxtest::LoweringTest&)> build;
    std::string report;
};

// A function whose body is y = callee(u...) with the given formal and actual types.
CG::Fcn* callWithTypes(qxtest::LoweringTest& aTest, const Callee& aCallee, const std::vector<Type*>& aFormalIns,
                       Type* aFormalOut, const std::vector<Type*>& aActualIns, Type* aActualOut)
{
    CG::Fcn* fcn = aTest.makeFcn("f", aActualIns, {aActualOut});
    auto f = aTest.facade(fcn);
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < fcn->numInputs(); ++i) {
        inputs.push_back(f->derefE(fcn->inputVar(i)));
    }
    // The callee made for the formal types, called with the actual operands.
    std::vector<CG::Expr*> formalInputs;
    for (Type* t : aFormalIns) {
        formalInputs.push_back(f->numericConstE(CG::TypeTools::scalarBase(t), 0));
    }
    CG::AlgorithmFcnInfo info(aCallee.operationType, 0, 0, 0);
    CG::AbstractCallExpr* model =
        f->getIntrinsicFcnCall(static_cast<CG::Intrinsic>(aCallee.identity), aFormalIns, {aFormalOut}, formalInputs,
                               &aCallee.modes, aCallee.operationType ? &info : nullptr);
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(model->calleeFcn());
    callee->attributes().generateInlinedCode = aCallee.inlineCode;
    CG::Expr* call = f->callE(callee, inputs, aActualOut);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
    return fcn;
}

std::vector<BadCall> badCalls()
{
    Callee sqrt = Callee::intrinsic(CG::INTRINSIC_SQRT);
    Callee hypot = Callee::intrinsic(CG::INTRINSIC_HYPOT);
    const std::string handled = "; handled: floating point, real fixed point and integers";
    return {
        {"a square root of two inputs",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {t.dbl(), t.dbl()}, t.dbl()); },
         "sqrt: takes 1 input and 1 output, not 2 inputs and 1 output"},
        {"a square root of no input", [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {}, t.dbl()); },
         "sqrt: takes 1 input and 1 output, not 0 inputs and 1 output"},
        {"a square root of a 2x3 matrix",
         [=](qxtest::LoweringTest& t) {
             Type* m = t.t().staticMatrixType(t.dbl(), {2, 3});
             t.callFcn("f", sqrt, {m}, m);
         },
         "sqrt: input 0 is a matrix (double[2x3]) where an element is handled"},
        {"an element-wise square root into a matrix of another size",
         [=](qxtest::LoweringTest& t) {
             callWithTypes(t, sqrt, {t.dbl()}, t.dbl(), {t.t().staticMatrixType(t.dbl(), {2, 3})},
                           t.t().staticMatrixType(t.dbl(), {3, 2}));
         },
         "sqrt: matrix operands of different sizes"},
        {"an element-wise square root into a scalar",
         [=](qxtest::LoweringTest& t) {
             callWithTypes(t, sqrt, {t.dbl()}, t.dbl(), {t.t().staticMatrixType(t.dbl(), {4})}, t.dbl());
         },
         "sqrt: a matrix input with a scalar result"},
        {"rounding mode 9",
         [=](qxtest::LoweringTest& t) {
             Callee c = sqrt;
             t.callFcn("f", c.withModes(OVERFLOW_MODE_WRAP, 9), {t.fix(false, 8, 4)}, t.fix(false, 8, 4));
         },
         "sqrt: math modes out of range (overflow 2, rounding 9)"},
        {"overflow mode 3",
         [=](qxtest::LoweringTest& t) {
             Callee c = sqrt;
             t.callFcn("f", c.withModes(3, FXP_ROUND_FLOOR), {t.dbl()}, t.dbl());
         },
         "sqrt: math modes out of range (overflow 3, rounding 3)"},
        {"a boolean square root", [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {t.t().boolType()}, t.dbl()); },
         "sqrt: input 0 has type boolean" + handled},
        {"a complex fixed-point square root",
         [=](qxtest::LoweringTest& t) {
             Type* c = t.t().complexType(t.fix(true, 16, 8));
             t.callFcn("f", sqrt, {c}, c);
         },
         "sqrt: input 0 has type cfixpt<s,16,-8>" + handled},
        {"a complex input with a real result",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {t.t().complexType(t.dbl())}, t.dbl()); },
         "sqrt: a complex input with a real result"},
        {"a fixed-point operation type for doubles",
         [=](qxtest::LoweringTest& t) {
             Callee c = sqrt;
             t.callFcn("f", c.withOperationType(t.fix(true, 16, 8)), {t.dbl()}, t.dbl());
         },
         "sqrt: a fixed-point operation type fixpt<s,16,-8> for floating-point operands"},
        {"a matrix operation type",
         [=](qxtest::LoweringTest& t) {
             Callee c = sqrt;
             t.callFcn("f", c.withOperationType(t.t().staticMatrixType(t.dbl(), {3})), {t.dbl()}, t.dbl());
         },
         "sqrt: the operation type double[3] is not a real number type"},
        {"uint64 into u64En40: the squares need 144 bits",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {t.integer(64, false)}, t.fix(false, 64, 40)); },
         "sqrt: no exact operation type of at most 128 bits holds the squares of the result"},
        {"u16 into u16E100: the squares need 232 integer bits",
         [=](qxtest::LoweringTest& t) {
             t.callFcn("f", sqrt, {t.fix(false, 16, 0)}, t.t().fixptType(false, 16, 1.0, 100, 0.0));
         },
         "sqrt: no exact operation type of at most 128 bits holds the squares of the result"},
        {"a hypotenuse of one input", [=](qxtest::LoweringTest& t) { t.callFcn("f", hypot, {t.dbl()}, t.dbl()); },
         "hypot: takes 2 inputs and 1 output, not 1 input and 1 output"},
        {"a hypotenuse of two input types",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", hypot, {t.dbl(), t.sgl()}, t.dbl()); },
         "hypot: the two inputs have different types"},
        {"a fixed-point signed square root",
         [=](qxtest::LoweringTest& t) {
             t.callFcn("f", Callee::algorithm(CG::SIGNEDSQRT), {t.fix(true, 16, 8)}, t.fix(true, 16, 8));
         },
         "signedsqrt: the root is taken in floating point: neither operand is floating point"},
    };
}

using BadCallCase = qxtest::InHandlerMode<BadCall>;

void PrintTo(const BadCallCase& aCase, std::ostream* aOut) { *aOut << aCase.item.name; }

class BadCallTest : public qxtest::LoweringTest, public ::testing::WithParamInterface<BadCallCase> {};

TEST_P(BadCallTest, IsReportedAndLeftUnchanged)
{
    const BadCallCase& c = GetParam();
    c.item.build(*this);
    EXPECT_EQ(utilities->numSymbols(), 0u);
    expectRefused(c.mode, c.item.report);
}

INSTANTIATE_TEST_SUITE_P(Coders, BadCallTest, ::testing::ValuesIn(qxtest::inBothHandlerModes(badCalls())),
                         [](const ::testing::TestParamInfo<BadCallCase>& aInfo) {
                             return qxtest::handlerModeCaseName(aInfo.param.item.name, aInfo.param.mode);
                         });

}  // namespace
