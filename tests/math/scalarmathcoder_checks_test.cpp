// Calls a coder does not handle: each is reported with its reason and left as it was, in both
// modes of the assertion handler, and the module stays as the verifier found it.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Assert.hpp"
#include "qxir/TypeTools.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

// One bad call: the module it builds and the report it must give, lowered with the flags.
struct BadCall {
    // Also the source of the test's name, so two entries must still differ once their punctuation
    // has been replaced by underscores.
    const char* name;
    // Runs inside the test body with the fixture as argument, because the types and the module it
    // builds belong to that fixture.
    std::function<void(qxtest::LoweringTest&)> build;
    // Compared as a whole string, not searched for, so any rewording of a coder's message has to
    // be repeated here.
    std::string report;
    // The default lets an entry stop after its report text and be lowered with plain flags.
    qxtest::EntryFlags flags = qxtest::EntryFlags();
};

// A function whose body is y = frexp(u, &e).
void frexpCall(qxtest::LoweringTest& aTest, Type* aValue, Type* aExponent)
{
    // The function has two outputs: the call's result goes to the first, and the second is where
    // the exponent is to be stored.
    aTest.callFcnWith(
        "f", Callee::intrinsic(CG::INTRINSIC_FREXP), {aValue, aTest.t().pointerType(aExponent)}, {aValue},
        {aValue, aExponent}, [](CG::FixptConstructionFacade& aBuild, CG::Fcn* aFcn) {
            // The value is read through its variable, but the exponent output is passed as the
            // variable itself, to match the formal pointer to aExponent.
            return std::vector<CG::Expr*>{aBuild.derefE(aFcn->inputVar(0)), aBuild.varE(aFcn->outputVar(1))};
        });
}

// A function whose body is y = callee(u...) with the given formal and actual types.
CG::Fcn* callWithTypes(qxtest::LoweringTest& aTest, const Callee& aCallee, const std::vector<Type*>& aFormalIns,
                       Type* aFormalOut, const std::vector<Type*>& aActualIns, Type* aActualOut)
{
    // The function takes the actual types; the formal types reach just the callee. This is how a
    // scalar callee comes to be called with matrices, which the formal and actual lists of an
    // ordinary call would not show.
    CG::Fcn* fcn = aTest.makeFcn("f", aActualIns, {aActualOut});
    auto f = aTest.facade(fcn);
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < fcn->numInputs(); ++i) {
        inputs.push_back(f->derefE(fcn->inputVar(i)));
    }
    // The callee made for the formal types, called with the actual operands.
    std::vector<CG::Expr*> formalInputs;
    for (Type* t : aFormalIns) {
        // Zero constants stand in for the operands, reduced to the scalar base type. They serve to
        // build the model call and are not part of the function's body.
        formalInputs.push_back(f->numericConstE(CG::TypeTools::scalarBase(t), 0));
    }
    CG::AlgorithmFcnInfo info(aCallee.operationType, 0, 0, 0);
    // The model call is made for its callee alone and is not inserted into a region. The algorithm
    // record is passed only when the callee has an operation type.
    CG::AbstractCallExpr* model =
        f->getIntrinsicFcnCall(static_cast<CG::Intrinsic>(aCallee.identity), aFormalIns, {aFormalOut}, formalInputs,
                               &aCallee.modes, aCallee.operationType ? &info : nullptr);
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(model->calleeFcn());
    // Set by hand, since this path makes the callee directly and the inline choice in aCallee
    // would otherwise not reach it.
    callee->attributes().generateInlinedCode = aCallee.inlineCode;
    // The second call reuses that callee with the real operands and the actual result type, so
    // formal and actual types can disagree on purpose.
    CG::Expr* call = f->callE(callee, inputs, aActualOut);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
    return fcn;
}

// A sum of two int8 inputs whose record has the sign text and seed index given.
void sumWithRecord(qxtest::LoweringTest& aTest, const char* aSigns, int aSeed)
{
    // Inputs and result are plain int8 and the accumulator is int16, so the types raise no
    // objection and the report must come from the sign text or the seed index.
    Type* s8 = aTest.integer(8);
    CG::Fcn* fcn = aTest.makeFcn("f", {s8, s8}, {s8});
    auto f = aTest.facade(fcn);
    CG::Var* acc = aTest.ctx->newVar("acc", aTest.integer(16), CG::Var::GLOBAL, 0, nullptr);
    // The accumulator type is given to the record through a global variable, which is added to the
    // module here and therefore appears in the text printed before and after lowering.
    aTest.module->addSymbol(acc);
    CG::AlgorithmFcnInfo info(s8, 0, 0, 0);
    info.setParameters({{"Inputs", aSigns}});
    // aSeed is stored without a check, so that an index past the last input reaches the coder.
    info.setInternals({{"AccumDataTypeStr", acc}, {"InitAccumulatorValue", int32_t(aSeed)}});
    CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    CG::Expr* call = f->getIntrinsicFcnCall(CG::SUM, {s8, s8}, {s8}, {f->derefE(fcn->inputVar(0)), f->derefE(fcn->inputVar(1))},
                                            &modes, &info);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
}

// The table pairs each call with the exact text of its refusal. An entry should have a single
// fault, with everything else about it acceptable, because a coder that meets another fault first
// would report that one.
std::vector<BadCall> badCalls()
{
    // These locals hide the C library functions of the same names within this function. The
    // lambdas capture them by value, because they run long after this function has returned.
    Callee sqrt = Callee::intrinsic(CG::INTRINSIC_SQRT);
    Callee hypot = Callee::intrinsic(CG::INTRINSIC_HYPOT);
    Callee exp = Callee::intrinsic(CG::INTRINSIC_EXP);
    Callee log = Callee::intrinsic(CG::INTRINSIC_LOG);
    Callee log10 = Callee::intrinsic(CG::INTRINSIC_LOG10);
    Callee abs = Callee::intrinsic(CG::INTRINSIC_ABS);
    Callee copysign = Callee::intrinsic(CG::INTRINSIC_COPYSIGN);
    Callee sign = Callee::intrinsic(CG::INTRINSIC_SIGN);
    Callee ldexp = Callee::intrinsic(CG::INTRINSIC_LDEXP);
    Callee pow = Callee::intrinsic(CG::INTRINSIC_POW);
    Callee signedpow = Callee::algorithm(CG::SIGNEDPOW);
    // The tails shared by several reports. Each begins with its own semicolon, so it is appended
    // directly after the type name.
    const std::string handled = "; handled: floating point, real fixed point and integers";
    const std::string floating = "; handled: floating point, real or complex";
    const std::string magnitudes = "; handled: floating point, integers and fixed point; complex floating point";
    // Shared by the frexp and ldexp entries below, apart from the unsigned exponent, which is
    // lowered with the design-verification flags.
    qxtest::EntryFlags plc = qxtest::EntryFlags().plc();
    return {
        {"an exponential of an integer",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", exp, {t.integer(32)}, t.dbl()); },
         "exp: input 0 has type int32" + floating},
        {"a complex exponential into a real result",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", exp, {t.t().complexType(t.dbl())}, t.dbl()); },
         "exp: a complex input with a real result"},
        {"a logarithm of two inputs",
         [=](qxtest::LoweringTest& t) {
             // Both operands are plain doubles, so nothing but the number of inputs is wrong.
             t.callFcn("f", log, {t.dbl(), t.dbl()}, t.dbl());
         },
         "log: takes 1 input and 1 output, not 2 inputs and 1 output"},
        {"a fixed-point logarithm",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", log, {t.fix(true, 16, 8)}, t.dbl()); },
         "log: input 0 has type fixpt<s,16,-8>" + floating},
        {"a complex logarithm into a real result",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", log10, {t.t().complexType(t.dbl())}, t.dbl()); },
         "log10: a complex input with a real result"},
        {"a boolean absolute value", [=](qxtest::LoweringTest& t) { t.callFcn("f", abs, {t.t().boolType()}, t.dbl()); },
         "abs: input 0 has type boolean" + magnitudes},
        {"a complex fixed-point absolute value",
         [=](qxtest::LoweringTest& t) {
             // A type printed as fixpt<s,16,-8> is signed, 16 bits wide and scaled by 2^-8, which
             // is what fix(true, 16, 8) makes; the leading c in cfixpt marks the complex form.
             t.callFcn("f", abs, {t.t().complexType(t.fix(true, 16, 8))}, t.fix(true, 16, 8));
         },
         "abs: input 0 has type cfixpt<s,16,-8>" + magnitudes},
        {"a complex modulus into an integer",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", abs, {t.t().complexType(t.dbl())}, t.integer(32)); },
         "abs: the modulus of a complex value is real floating point, not int32"},
        {"a real absolute value into a complex result",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", abs, {t.dbl()}, t.t().complexType(t.dbl())); },
         "abs: a complex result of a real absolute value"},
        {"a copysign of complex values",
         [=](qxtest::LoweringTest& t) {
             // Inputs and result share the complex type, so there is no mismatch between them and
             // the complex input itself is refused.
             Type* c = t.t().complexType(t.dbl());
             t.callFcn("f", copysign, {c, c}, c);
         },
         "copysign: input 0 has type cdouble; handled: real numbers"},
        {"a copysign of integers",
         [=](qxtest::LoweringTest& t) {
             // Unlike the complex case, integers count as real numbers and pass the test of the
             // input type; the refusal comes from the later rule that some operand must be
             // floating point.
             t.callFcn("f", copysign, {t.integer(16), t.integer(16)}, t.integer(16));
         },
         "copysign: copysign is taken in floating point: no operand is floating point"},
        {"a complex sign into a real result",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", sign, {t.t().complexType(t.dbl())}, t.dbl()); },
         "sign: the sign of a complex value is complex floating point, not double"},
        {"a real sign into a complex result",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", sign, {t.dbl()}, t.t().complexType(t.dbl())); },
         "sign: a complex result of the sign of a real value"},
        {"a sign of a 2x2 matrix",
         [=](qxtest::LoweringTest& t) {
             // Input and result have the same shape, so the sizes agree and the report is about a
             // matrix arriving where the coder works on one element.
             Type* m = t.t().staticMatrixType(t.dbl(), {2, 2});
             t.callFcn("f", sign, {m}, m);
         },
         "sign: input 0 is a matrix (double[2x2]) where an element is handled"},
        {"a fixed-point frexp", [=](qxtest::LoweringTest& t) { frexpCall(t, t.fix(true, 16, 8), t.integer(32)); },
         "frexp: the value and the mantissa are real floating point, not fixpt<s,16,-8>", plc},
        {"a frexp into an int8 exponent", [=](qxtest::LoweringTest& t) { frexpCall(t, t.dbl(), t.integer(8)); },
         "frexp: input 1 points to the exponent, a signed integer of 16 bits or more, not int8*", plc},
        {"a frexp into an unsigned exponent",
         [=](qxtest::LoweringTest& t) { frexpCall(t, t.sgl(), t.integer(32, false)); },
         "frexp: input 1 points to the exponent, a signed integer of 16 bits or more, not uint32*",
         qxtest::EntryFlags().designVerification()},
        {"an ldexp of a fixed-point exponent",
         [=](qxtest::LoweringTest& t) {
             // The value is a valid double, which leaves the exponent's type as the one fault.
             t.callFcn("f", ldexp, {t.dbl(), t.fix(true, 16, 8)}, t.dbl());
         },
         "ldexp: the exponent is a built-in integer, not fixpt<s,16,-8>", plc},
        {"an ldexp of an integer",
         [=](qxtest::LoweringTest& t) {
             // Here the exponent is a valid int32 and the result a double, so the int32 in the
             // report is the type of the value.
             t.callFcn("f", ldexp, {t.integer(32), t.integer(32)}, t.dbl());
         },
         "ldexp: the value and the result are real floating point, not int32", plc},
        {"a power of integers",
         [=](qxtest::LoweringTest& t) {
             // Every operand and the result are int16; the message shows that integers are
             // accepted as real numbers but need a floating-point partner.
             t.callFcn("f", pow, {t.integer(16), t.integer(16)}, t.integer(16));
         },
         "pow: the power is taken in floating point: no operand is floating point"},
        {"a complex power into a real result",
         [=](qxtest::LoweringTest& t) {
             // The second input is real: one complex operand is enough to require a complex
             // result.
             t.callFcn("f", pow, {t.t().complexType(t.dbl()), t.dbl()}, t.dbl());
         },
         "pow: a complex input with a real result"},
        {"a boolean power",
         [=](qxtest::LoweringTest& t) {
             // The exponent is a double, so the rule about a floating-point operand is met and the
             // boolean is refused for its own type.
             t.callFcn("f", pow, {t.t().boolType(), t.dbl()}, t.dbl());
         },
         "pow: input 0 has type boolean; handled: real numbers and complex floating point"},
        {"a signed power of two input types",
         [=](qxtest::LoweringTest& t) {
             // Both inputs are floating point and still refused, since double and single are
             // different types; no conversion to a common type is made.
             t.callFcn("f", signedpow, {t.dbl(), t.sgl()}, t.dbl());
         },
         "signedpow: the two inputs have different types"},
        {"a fixed-point signed power",
         [=](qxtest::LoweringTest& t) {
             // The rule names u1 and y, so the refusal needs both the first input and the result
             // to be fixed point, as they are here.
             t.callFcn("f", signedpow, {t.fix(true, 16, 8), t.fix(true, 16, 8)}, t.fix(true, 16, 8));
         },
         "signedpow: the power is taken in floating point: neither u1 nor y is floating point"},
        {"a square root of two inputs",
         [=](qxtest::LoweringTest& t) {
             // This entry and the next bracket the one input a square root takes, from above and
             // from below; the report counts what was given.
             t.callFcn("f", sqrt, {t.dbl(), t.dbl()}, t.dbl());
         },
         "sqrt: takes 1 input and 1 output, not 2 inputs and 1 output"},
        {"a square root of no input", [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {}, t.dbl()); },
         "sqrt: takes 1 input and 1 output, not 0 inputs and 1 output"},
        {"a square root of a 2x3 matrix",
         [=](qxtest::LoweringTest& t) {
             // The callee itself is made for the matrix type. The element-wise entries that follow
             // keep a scalar callee and pass matrices to it, and they get as far as the comparison
             // of sizes.
             Type* m = t.t().staticMatrixType(t.dbl(), {2, 3});
             t.callFcn("f", sqrt, {m}, m);
         },
         "sqrt: input 0 is a matrix (double[2x3]) where an element is handled"},
        {"an element-wise square root into a matrix of another size",
         [=](qxtest::LoweringTest& t) {
             // 2x3 and 3x2 both have six elements, so the report shows that the dimensions are
             // compared and not the element count.
             callWithTypes(t, sqrt, {t.dbl()}, t.dbl(), {t.t().staticMatrixType(t.dbl(), {2, 3})},
                           t.t().staticMatrixType(t.dbl(), {3, 2}));
         },
         "sqrt: matrix operands of different sizes"},
        {"an element-wise square root into a scalar",
         [=](qxtest::LoweringTest& t) {
             // The callee is double to double and matches the result; the four-element input is
             // what has nowhere to go.
             callWithTypes(t, sqrt, {t.dbl()}, t.dbl(), {t.t().staticMatrixType(t.dbl(), {4})}, t.dbl());
         },
         "sqrt: a matrix input with a scalar result"},
        {"rounding mode 9",
         [=](qxtest::LoweringTest& t) {
             // A by-value capture is const inside the lambda, so the modes are set on a local
             // copy. Wrap is printed as 2 in the report, and 9 is the mode out of range.
             Callee c = sqrt;
             t.callFcn("f", c.withModes(OVERFLOW_MODE_WRAP, 9), {t.fix(false, 8, 4)}, t.fix(false, 8, 4));
         },
         "sqrt: math modes out of range (overflow 2, rounding 9)"},
        {"overflow mode 3",
         [=](qxtest::LoweringTest& t) {
             // The operands are doubles, which do not overflow the way integers do, yet the modes
             // are checked all the same. Floor rounding is printed as 3, so in this report the
             // overflow value is the faulty one.
             Callee c = sqrt;
             t.callFcn("f", c.withModes(3, FXP_ROUND_FLOOR), {t.dbl()}, t.dbl());
         },
         "sqrt: math modes out of range (overflow 3, rounding 3)"},
        {"a boolean square root", [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {t.t().boolType()}, t.dbl()); },
         "sqrt: input 0 has type boolean" + handled},
        {"a complex fixed-point square root",
         [=](qxtest::LoweringTest& t) {
             // Input and result are both complex, so the report is about complex fixed point and
             // not about a complex input with a real result.
             Type* c = t.t().complexType(t.fix(true, 16, 8));
             t.callFcn("f", sqrt, {c}, c);
         },
         "sqrt: input 0 has type cfixpt<s,16,-8>" + handled},
        {"a complex input with a real result",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {t.t().complexType(t.dbl())}, t.dbl()); },
         "sqrt: a complex input with a real result"},
        {"a fixed-point operation type for doubles",
         [=](qxtest::LoweringTest& t) {
             // The operation type is given separately from the operand types, and a fixed-point
             // one cannot be combined with doubles.
             Callee c = sqrt;
             t.callFcn("f", c.withOperationType(t.fix(true, 16, 8)), {t.dbl()}, t.dbl());
         },
         "sqrt: a fixed-point operation type fixpt<s,16,-8> for floating-point operands"},
        {"a matrix operation type",
         [=](qxtest::LoweringTest& t) {
             // The operands are scalars and only the operation type is a matrix, so the check has
             // to look at the operation type by itself.
             Callee c = sqrt;
             t.callFcn("f", c.withOperationType(t.t().staticMatrixType(t.dbl(), {3})), {t.dbl()}, t.dbl());
         },
         "sqrt: the operation type double[3] is not a real number type"},
        {"uint64 into u64En40: the squares need 144 bits",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", sqrt, {t.integer(64, false)}, t.fix(false, 64, 40)); },
         "sqrt: no exact operation type of at most 128 bits holds the squares of the result"},
        {"u16 into u16E100: the squares need 232 integer bits",
         [=](qxtest::LoweringTest& t) {
             // The largest result is just under 2^116, so its square is just under 2^232, far
             // beyond 128 bits. In the entry above, the squares of a u64En40 result have 80
             // fraction bits and the uint64 input needs 64 integer bits, which makes 144.
             t.callFcn("f", sqrt, {t.fix(false, 16, 0)}, t.t().fixptType(false, 16, 1.0, 100, 0.0));
         },
         "sqrt: no exact operation type of at most 128 bits holds the squares of the result"},
        {"a hypotenuse of one input", [=](qxtest::LoweringTest& t) { t.callFcn("f", hypot, {t.dbl()}, t.dbl()); },
         "hypot: takes 2 inputs and 1 output, not 1 input and 1 output"},
        {"a hypotenuse of two input types",
         [=](qxtest::LoweringTest& t) {
             // The result type equals that of the first input, so the single-precision second
             // input is the one difference.
             t.callFcn("f", hypot, {t.dbl(), t.sgl()}, t.dbl());
         },
         "hypot: the two inputs have different types"},
        {"a convergent of a complex value, exact form",
         [=](qxtest::LoweringTest& t) {
             // From here on some reports are the text of a condition and not a sentence after the
             // callee's name. They are compared character for character, variable names and
             // spacing included.
             Type* c = t.t().complexType(t.dbl());
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_CONVERGENT).strict(true), {c}, c);
         },
         "!isComplex(uV)"},
        {"a convergent of a complex value, short form",
         [=](qxtest::LoweringTest& t) {
             // Without the strict flag the same kind of call is stopped by a different condition,
             // so each form needs its own entry.
             Type* c = t.t().complexType(t.sgl());
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_CONVERGENT), {c}, c);
         },
         "!uBType->containsComplexHigh()"},
        {"a nearest of a complex value",
         [=](qxtest::LoweringTest& t) {
             // The strict form of nearest gives the same condition text as the short form of
             // convergent, not that of the exact one.
             Type* c = t.t().complexType(t.dbl());
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_NEAREST).strict(true), {c}, c);
         },
         "!uBType->containsComplexHigh()"},
        {"a nearest of a fixed-point value",
         [=](qxtest::LoweringTest& t) {
             // The result is a double; the condition is about the input, which must have a
             // floating-point base.
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_NEAREST), {t.fix(true, 16, 4)}, t.dbl());
         },
         "uBType->containsRealOrSingle()"},
        {"a round of a complex value into a real one",
         [=](qxtest::LoweringTest& t) {
             // The condition asks for input and output to be complex together, so it fails on the
             // real output.
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_ROUND), {t.t().complexType(t.dbl())}, t.dbl());
         },
         "isComplex(uV) && isComplex(yV)"},
        {"a round into a boolean",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_ROUND), {t.dbl()}, t.t().boolType()); },
         "round: output 0 has type boolean; handled: numbers"},
        {"a fix into an integer",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_FIX), {t.dbl()}, t.integer(32)); },
         "mCgDtpForOp->containsRealOrSingle()"},
        {"a fix of a complex value into a real one",
         [=](qxtest::LoweringTest& t) {
             // The same mismatch as for round, but this condition names the output alone.
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_FIX), {t.t().complexType(t.dbl())}, t.dbl());
         },
         "isComplex(yV) == true"},
        {"a ceil of a matrix in configuration 2",
         [=](qxtest::LoweringTest& t) {
             // Two elements are enough to make the type a matrix. Input and result agree, so the
             // shape is not at fault.
             Type* m = t.t().staticMatrixType(t.dbl(), {2});
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_CEIL), {m}, m);
         },
         "!CG::MatrixType::isa(aInp.get(0)->type())", qxtest::EntryFlags().plc()},
        {"a floor of an integer in configuration 2",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_FLOOR), {t.integer(16)}, t.dbl()); },
         "isFloat(aInp.get(0)->type()) && !aInp.get(0)->type()->containsComplexHigh()", qxtest::EntryFlags().plc()},
        {"a quantize of a matrix",
         [=](qxtest::LoweringTest& t) {
             // The condition covers the value and the quantum; here the value is the matrix and
             // the quantum a scalar double.
             Type* m = t.t().staticMatrixType(t.dbl(), {2});
             t.callFcn("f", Callee::algorithm(CG::QUANTIZE), {m, t.dbl()}, m);
         },
         "!CG::MatrixType::isa(uV->type()) && !CG::MatrixType::isa(qV->type())"},
        {"a quantize with a complex quantum",
         [=](qxtest::LoweringTest& t) {
             // The value is complex too, but the condition that fails is the one on the quantum.
             Type* c = t.t().complexType(t.dbl());
             t.callFcn("f", Callee::algorithm(CG::QUANTIZE), {c, c}, c);
         },
         "!qV->type()->containsComplexHigh()"},
        {"a quantize with a fixed-point quantum",
         [=](qxtest::LoweringTest& t) {
             // Value and result are doubles, so the quantum is the only operand without a
             // floating-point base.
             t.callFcn("f", Callee::algorithm(CG::QUANTIZE), {t.dbl(), t.fix(true, 16, 8)}, t.dbl());
         },
         "qBType->containsRealOrSingle()"},
        {"a quantize into an integer",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::algorithm(CG::QUANTIZE), {t.dbl(), t.dbl()}, t.integer(8)); },
         "yBType->containsRealOrSingle()"},
        {"a quantize of a fixed-point value",
         [=](qxtest::LoweringTest& t) {
             // The reverse of the entry with the fixed-point quantum: the quantum and the result
             // are valid, and the value is reported in a full sentence with its type.
             t.callFcn("f", Callee::algorithm(CG::QUANTIZE), {t.fix(true, 16, 8), t.dbl()}, t.dbl());
         },
         "quantize: input 0 has type fixpt<s,16,-8>; handled: floating point"},
        {"a quantize of a complex value into a real one",
         [=](qxtest::LoweringTest& t) {
             // The quantum is real, so the condition on it holds and the call gets as far as the
             // comparison of input and result.
             t.callFcn("f", Callee::algorithm(CG::QUANTIZE), {t.t().complexType(t.dbl()), t.dbl()}, t.dbl());
         },
         "quantize: a complex input with a real result"},
        {"a saturate of a complex value",
         [=](qxtest::LoweringTest& t) {
             // The limits are real and the value complex. One condition joins the tests of all
             // three operands, so its text does not tell which of them failed.
             Type* c = t.t().complexType(t.dbl());
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_SATURATE), {c, t.dbl(), t.dbl()}, c);
         },
         "!uV->type()->containsComplexHigh() && !lLV->type()->containsComplexHigh() && "
         "!uLV->type()->containsComplexHigh()"},
        {"a saturate of two inputs",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_SATURATE), {t.dbl(), t.dbl()}, t.dbl()); },
         "saturate: takes 3 inputs and 1 output, not 2 inputs and 1 output"},
        {"a saturate with a matrix operation type",
         [=](qxtest::LoweringTest& t) {
             // Three valid doubles give the right number of inputs, which leaves the operation
             // type as the fault. The square root words the same refusal differently.
             Callee c = Callee::intrinsic(CG::INTRINSIC_SATURATE);
             t.callFcn("f", c.withOperationType(t.t().staticMatrixType(t.dbl(), {3})), {t.dbl(), t.dbl(), t.dbl()}, t.dbl());
         },
         "saturate: the operation type double[3] is not a real number type"},
        {"a NaN for a callee without non-finite values",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_GET_NAN).nonFinites(false), {}, t.dbl()); },
         "getSupportNonFinites()"},
        {"an infinity of an input",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_GET_INF), {t.dbl()}, t.dbl()); },
         "getInf: takes 0 inputs and 1 output, not 1 input and 1 output"},
        {"an isnan of a matrix",
         [=](qxtest::LoweringTest& t) {
             // The boolean result is a valid one for this test; the two-element input is refused.
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_ISNAN), {t.t().staticMatrixType(t.dbl(), {2})}, t.t().boolType());
         },
         "isnan: input 0 is a matrix (double[2]) where an element is handled"},
        {"a remainder of complex operands",
         [=](qxtest::LoweringTest& t) {
             // Complex operands are refused by input type although the result is complex as well.
             Type* c = t.t().complexType(t.dbl());
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_REM), {c, c}, c);
         },
         "rem: input 0 has type cdouble; handled: real numbers"},
        {"a maximum of three inputs",
         [=](qxtest::LoweringTest& t) { t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_MAX), {t.dbl(), t.dbl(), t.dbl()}, t.dbl()); },
         "max: takes 2 inputs and 1 output, not 3 inputs and 1 output"},
        {"a sum whose sign text is shorter than its inputs",
         [=](qxtest::LoweringTest& t) { sumWithRecord(t, "+", 0); },
         "sum: the \"Inputs\" text \"+\" has fewer signs than the 2 inputs"},
        {"a sum seeded by an input it does not have",
         [=](qxtest::LoweringTest& t) { sumWithRecord(t, "++", 2); },
         "sum: \"InitAccumulatorValue\" 2 names no input of 2"},
        {"a dot product of a matrix and a scalar",
         [=](qxtest::LoweringTest& t) {
             // A scalar is not spread over the three elements of the other operand; the mixture is
             // reported.
             t.callFcn("f", Callee::algorithm(CG::DOTPRODUCT), {t.t().staticMatrixType(t.dbl(), {3}), t.dbl()}, t.dbl());
         },
         "dotproduct: a matrix operand beside a scalar operand"},
        {"a dot product of biased fixed point",
         [=](qxtest::LoweringTest& t) {
             // A stored q stands for q / 16 + 0.5, so q = 8 is 1.0. The product of two such values
             // has terms linear in each q besides the product of the stored integers, so scaling
             // by a power of two alone cannot give the result.
             Type* biased = t.t().fixptType(true, 16, 1.0, -4, 0.5);
             Type* v = t.t().staticMatrixType(biased, {3});
             t.callFcn("f", Callee::algorithm(CG::DOTPRODUCT), {v, v}, t.fix(true, 32, 8));
         },
         "dotproduct: the dot product of fixed-point types with a bias has no fraction correction"},
        {"a product of matrices whose inner dimensions differ",
         [=](qxtest::LoweringTest& t) {
             // A 2x3 matrix times a 2x3 matrix sets 3 columns against 2 rows. The element types
             // agree, so the dimensions are the only fault.
             Type* m = t.t().staticMatrixType(t.dbl(), {2, 3});
             t.callFcn("f", Callee::algorithm(CG::MULTIPLY), {m, m}, t.t().staticMatrixType(t.dbl(), {2, 3}));
         },
         "multiply: the inner dimensions of double[2x3] and double[2x3] differ"},
        {"a fixed-point signed square root",
         [=](qxtest::LoweringTest& t) {
             // Input and result are both fixed point, and the root needs at least one of them in
             // floating point.
             t.callFcn("f", Callee::algorithm(CG::SIGNEDSQRT), {t.fix(true, 16, 8)}, t.fix(true, 16, 8));
         },
         "signedsqrt: the root is taken in floating point: neither operand is floating point"},
        {"a CORDIC atan2 of no iteration",
         [=](qxtest::LoweringTest& t) {
             // Algorithm 1 selects CORDIC. The counts 0 here and 128 in the next entry lie just
             // outside the two ends of the accepted range 1 to 127.
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_ATAN2).withAlgorithm(1, 0), {t.dbl(), t.dbl()}, t.dbl());
         },
         "atan2: the CORDIC iteration count 0 is outside 1 to 127"},
        {"a CORDIC sine of 128 iterations",
         [=](qxtest::LoweringTest& t) {
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_SIN).withAlgorithm(1, 128), {t.dbl()}, t.dbl());
         },
         "sin: the CORDIC iteration count 128 is outside 1 to 127"},
        {"a CORDIC cosine of a negative count",
         [=](qxtest::LoweringTest& t) {
             // The count is passed as an unsigned 32-bit value with every bit set; the report
             // prints it as signed, hence -1.
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_COS).withAlgorithm(1, 0xFFFFFFFFu), {t.dbl()}, t.dbl());
         },
         "cos: the CORDIC iteration count -1 is outside 1 to 127"},
        {"a sine of algorithm 2",
         [=](qxtest::LoweringTest& t) {
             // The iteration count 8 is within range, so it is the algorithm id that is refused.
             t.callFcn("f", Callee::intrinsic(CG::INTRINSIC_SIN).withAlgorithm(2, 8), {t.dbl()}, t.dbl());
         },
         "sin: algorithm id 2 is neither 0 (exact) nor 1 (CORDIC)"},
        {"a reciprocal of algorithm 3",
         [=](qxtest::LoweringTest& t) {
             // The ids are the same two as for the trigonometric functions, but for the reciprocal
             // 1 means Newton-Raphson.
             t.callFcn("f", Callee::algorithm(CG::RECIPROCAL).withAlgorithm(3, 2), {t.dbl()}, t.dbl());
         },
         "reciprocal: algorithm id 3 is neither 0 (exact) nor 1 (Newton-Raphson)"},
        {"a Newton-Raphson reciprocal without a script",
         [=](qxtest::LoweringTest& t) {
             // Id 1 and the double operands are acceptable in themselves; the refusal is for the
             // script implementation this callee does not have.
             t.callFcn("f", Callee::algorithm(CG::RECIPROCAL).withAlgorithm(1, 2), {t.dbl()}, t.dbl());
         },
         "reciprocal: the Newton-Raphson reciprocal has no script implementation"},
        {"a fixed-point Newton-Raphson reciprocal square root in s16En14",
         [=](qxtest::LoweringTest& t) {
             // With 14 of its 16 bits after the binary point, the operation type has two integer
             // bits, sign included, one fewer than the three required. The type in the report is
             // the operation type, not that of the input or the result.
             t.callFcn("f", Callee::algorithm(CG::RSQRT).withOperationType(t.fix(true, 16, 14)).withAlgorithm(1, 2),
                       {t.fix(true, 16, 10)}, t.fix(false, 16, 12));
         },
         "rsqrt: the Newton-Raphson operation type fixpt<s,16,-14> is not signed binary-point fixed point with three "
         "integer bits or more"},
        {"an exact fixed-point reciprocal square root",
         [=](qxtest::LoweringTest& t) {
             // No algorithm is chosen here, which gives the exact form, and that one has no
             // fixed-point path; the type reported is that of the input.
             t.callFcn("f", Callee::algorithm(CG::RSQRT), {t.fix(true, 16, 10)}, t.fix(false, 16, 12));
         },
         "rsqrt: the exact reciprocal square root is taken in floating point, not in fixpt<s,16,-10>"},
        {"a reciprocal of a slope and a bias",
         [=](qxtest::LoweringTest& t) {
             // A stored q stands for 1.5 * q / 16 + 2, so q = 16 is 3.5. The slope adjustment 1.5
             // and the bias 2 are both present, and it is their combination that the report
             // refuses.
             t.callFcn("f", Callee::algorithm(CG::RECIPROCAL), {t.t().fixptType(true, 8, 1.5, -4, 2.0)},
                       t.fix(true, 8, 4));
         },
         "reciprocal: a reciprocal of types with both a slope adjustment and a bias has no fraction correction"},
    };
}

// One table entry under one mode of the assertion handler, so the two modes run as separate tests
// and fail separately.
struct BadCallCase {
    BadCall call;
    CG::AssertionRecorder::Mode mode;
};

// Test names may hold letters, digits and underscores, so every other character becomes an
// underscore: "rounding mode 9" turns into rounding_mode_9_throwing.
std::string caseName(const ::testing::TestParamInfo<BadCallCase>& aInfo)
{
    std::string name;
    for (const char* c = aInfo.param.call.name; *c != '\0'; ++c) {
        // The cast matters because isalnum is undefined for a negative value, which a plain char
        // can have.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    // The suffix keeps the two tests of an entry apart; without it their names would be
    // duplicates.
    return name + (aInfo.param.mode == CG::AssertionRecorder::RECORD_AND_THROW ? "_throwing" : "_returning");
}

// Found by the test framework through the argument's namespace; without it a failure would show
// the raw bytes of the case.
void PrintTo(const BadCallCase& aCase, std::ostream* aOut) { *aOut << aCase.call.name; }

std::vector<BadCallCase> badCallCases()
{
    std::vector<BadCallCase> cases;
    for (const BadCall& c : badCalls()) {
        for (auto mode : {CG::AssertionRecorder::RECORD_AND_THROW, CG::AssertionRecorder::RECORD_AND_RETURN}) {
            // Each case holds its own copy of the entry, so it does not depend on the table that
            // badCalls returned.
            cases.push_back(BadCallCase{c, mode});
        }
    }
    return cases;
}

class BadCallTest : public qxtest::LoweringTest, public ::testing::WithParamInterface<BadCallCase> {};

TEST_P(BadCallTest, IsReportedAndLeftUnchanged)
{
    const BadCallCase& c = GetParam();
    c.call.build(*this);
    // Both texts are taken after the call is built and before lowering, as the reference for the
    // comparisons at the end.
    std::string before = CG::Printer::print(module);
    // Kept as text and not required to be empty, because a deliberately mismatched call may
    // already draw a complaint from the verifier. What counts is that lowering does not alter it.
    std::string verifiedBefore = verifyAll();
    // The recorder is not handed to lower; it takes effect by being constructed, so it must exist
    // before the call. Created after the build, it holds reports from lowering alone.
    CG::AssertionRecorder recorder(c.mode);
    if (c.mode == CG::AssertionRecorder::RECORD_AND_THROW) {
        // In this mode the failure must leave lower as an exception; in the other, lower has to
        // come back normally after the report.
        EXPECT_THROW(lower(c.call.flags), CG::AssertionFailure);
    } else {
        lower(c.call.flags);
    }
    // Without this the loop below would pass on an empty list, and a call that was silently
    // accepted would go unnoticed.
    ASSERT_FALSE(recorder.texts().empty());
    // More than one report is allowed, but each must have the expected text, so a follow-up report
    // with another reason fails the test.
    for (const std::string& text : recorder.texts()) {
        EXPECT_EQ(text, c.call.report);
    }
    // A coder must refuse before it changes anything: the printed module has to be identical, and
    // the utilities scope must hold no half-built function, even when an exception cut the
    // lowering short.
    EXPECT_EQ(CG::Printer::print(module), before);
    EXPECT_EQ(utilities->numSymbols(), 0u);
    EXPECT_EQ(verifyAll(), verifiedBefore);
}

// The table is built when the tests are registered, before a fixture exists, which is why the
// entries hold functions that build their types later.
INSTANTIATE_TEST_SUITE_P(Coders, BadCallTest, ::testing::ValuesIn(badCallCases()), caseName);

}  // namespace
