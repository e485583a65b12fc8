// The power coder.
#include "math/cg_power.hpp"

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Emits a to the power b, with the formula picked first by which of a, b and y are complex and
// then by tests in the emitted code. buildBodyR fixes mCgDtpForOp as the working type, and the
// other builders read it, so they must not be entered before that. Cases with a real power use a
// pow call, integer exponents of a complex base use repeated squaring, and exp(b log a) from
// buildExpOfLogR covers the rest. The small lambdas build a fresh expression for each use, and a
// null region from a helper is handed up to the caller.
void PowerCoder::configure() { ScalarMathCoder::configure(); }

namespace {

bool handledByPower(const CG::Type* aType)
{
    return CoderTools::isRealNumber(aType) || CoderTools::isRealOrComplexFloatingPoint(aType);
}

}  // namespace

bool PowerCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() ||
        !checkScalarOperands(&handledByPower, "real numbers and complex floating point")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* a = callee->inputType(0);
    CG::Type* b = callee->inputType(1);
    CG::Type* y = callee->outputType(0);
    // The type of y counts as well as those of a and b, so the call is refused only if the three
    // combined are not floating point.
    if (!getCgDtpForOp(y, getCgDtpForOp(a, b))->containsRealOrSingle()) {
        return refuseCall("the power is taken in floating point: no operand is floating point");
    }
    return checkComplexResult();
}

CG::Region* PowerCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* aV = bodyInput(aInputs, 0);
    CG::Var* bV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    // Replaces the type left by configure: a and b are combined first, then y is brought in.
    mCgDtpForOp = getCgDtpForOp(aV->type(), bV->type());
    mCgDtpForOp = getCgDtpForOp(yV->type(), mCgDtpForOp);
    // One complex operand is enough for the complex body, which in turn requires a complex y.
    if (!isComplex(aV) && !isComplex(bV)) {
        return isComplex(yV) ? buildRealToComplexBodyR(aInputs, aOutputs) : buildRealBodyR(aInputs, aOutputs);
    }
    return buildComplexBodyR(aInputs, aOutputs);
}

// The target's pow; with non-finite support the special cases come first: NaN operands, an
// infinite exponent, the exponents 0, +-1, 2 and 0.5, and a negative base with a fractional
// exponent.
CG::Region* PowerCoder::buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* aV = bodyInput(aInputs, 0);
    CG::Var* bV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* op = mCgDtpForOp;
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    auto a = [&] { return reVar(aV, op); };
    auto b = [&] { return reVar(bV, op); };
    auto c = [&](double aValue) { return numericConstE(op, aValue); };
    auto assignY = [&](CG::Expr* aValue) { return basicBlockR(assignS(yV, castE(aValue, yV->type()))); };
    // Both operands are converted to the working type; the cast to y's type happens in assignY.
    auto rawPow = [&] { return conceptualCallE("raw_pow", op, a(), b()); };
    if (!getSupportNonFinites()) {
        return assignY(rawPow());
    }
    auto test = [&](CG::Intrinsic aTest, CG::Expr* aArg) { return intrinsicCallE(aTest, op, boolT(), aArg); };
    auto nan = [&] { return getNonFiniteE(CG::INTRINSIC_GET_NAN, ty); };
    auto inf = [&] { return getNonFiniteE(CG::INTRINSIC_GET_INF, ty); };
    auto zero = [&] { return numericConstE(ty, 0); };
    auto positiveB = [&] { return greaterThanE(b(), c(0)); };

    // 1. |a| and |b|.
    CG::Var* ta = localV(op);
    CG::Var* tb = localV(op);
    // These calls are only expressions at this point. sqrtA is placed solely in the branch where a
    // >= 0 is known, and floorB solely in the test for a fractional exponent.
    CG::Expr* absA = intrinsicCallE(CG::INTRINSIC_ABS, op, op, a());
    CG::Expr* absB = intrinsicCallE(CG::INTRINSIC_ABS, op, op, b());
    CG::Expr* isInfB = test(CG::INTRINSIC_ISINF, b());
    CG::Expr* isNanA = test(CG::INTRINSIC_ISNAN, a());
    CG::Expr* isNanB = test(CG::INTRINSIC_ISNAN, b());
    CG::Expr* floorB = intrinsicCallE(CG::INTRINSIC_FLOOR, op, op, b());
    CG::Expr* sqrtA = intrinsicCallE(CG::INTRINSIC_SQRT, op, op, a());
    ALG_REQUIRE_TEXT(absA && absB && isInfB && isNanA && isNanB && floorB && sqrtA, "the calls of the special cases");
    CG::Region* r = basicBlockR({assignS(ta, absA), assignS(tb, absB)});

    // 2. An infinite exponent: |a| = 1 gives NaN, else infinity or 0 by |a| > 1 and the sign of b.
    CG::Region* infiniteB = ifR(equalE(derefE(ta), c(1.0)), greaterThanE(derefE(ta), c(1.0)), assignY(nan()),
                                ifR(positiveB(), assignY(inf()), assignY(zero())),
                                ifR(positiveB(), assignY(zero()), assignY(inf())));

    // 3. A finite exponent.
    CG::Region* generalB = ifR(logicalAndE(lessThanE(a(), c(0)), greaterThanE(b(), floorB)), assignY(nan()),
                               assignY(rawPow()));
    // A negative a with b = 0.5 fails this test and falls to generalB, where 0.5 > floor(0.5)
    // makes the result NaN.
    CG::Region* halfB = ifR(logicalAndE(equalE(b(), c(0.5)), greaterThanEqualE(a(), c(0))), assignY(sqrtA), generalB);
    // Reached only with |b| = 1, so a non-positive b means -1: a = 4 gives 0.25.
    CG::Region* unitB = ifR(positiveB(), assignY(a()), assignY(divisionE(c(1.0), a())));
    // Serves b = 2 only; b = -2 goes on to the raw power.
    CG::Region* squareB = assignY(multiplyE(a(), a(), ty));
    // The exponent 0 is tested first and gives 1 for an infinite a too.
    CG::Region* finiteB = ifR(equalE(derefE(tb), c(0)), assignY(numericConstE(ty, 1.0)),
                              ifR(equalE(derefE(tb), c(1.0)), equalE(b(), c(2.0)), unitB, squareB, halfB));
    // For a = 0.5 and b = minus infinity, |a| is below 1 and b is not positive, so the result is
    // infinity. The infinite case must be split off first, because finiteB has no branch for it.
    r->append(ifR(isInfB, infiniteB, finiteB));
    // The NaN test encloses everything, including the exponent 0: NaN to the power 0 gives NaN
    // here, while the C library's pow gives 1.
    return ifR(logicalOrE(isNanA, isNanB), assignY(nan()), r);
}

// Real operands into a complex result: the real power where it is real (an integer exponent,
// a non-negative base), otherwise exp(b log a) with the complex logarithm of a negative a.
CG::Region* PowerCoder::buildRealToComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* aV = bodyInput(aInputs, 0);
    CG::Var* bV = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* op = mCgDtpForOp;
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    bool snf = getSupportNonFinites();
    auto a = [&] { return reVar(aV, op); };
    auto b = [&] { return reVar(bV, op); };
    auto test = [&](CG::Intrinsic aTest, CG::Expr* aArg) { return intrinsicCallE(aTest, op, boolT(), aArg); };

    // 1. and 2.
    CG::Expr* roundB = intrinsicCallE(CG::INTRINSIC_ROUND, op, op, b());
    ALG_REQUIRE(roundB != 0);
    // b = 3 equals its rounding; b = 2.5 does not.
    CG::Expr* intB = equalE(b(), roundB);
    CG::Expr* realCond = nullptr;
    if (snf) {
        CG::Expr* isInfB = test(CG::INTRINSIC_ISINF, b());
        CG::Expr* isInfA = test(CG::INTRINSIC_ISINF, a());
        CG::Expr* isInfB2 = test(CG::INTRINSIC_ISINF, b());
        ALG_REQUIRE_TEXT(isInfB && isInfA && isInfB2, "the infinity tests");
        // An infinite b also equals its rounding, so it is taken out of the integer test. The
        // condition below still sends it to the real power, together with an infinite a.
        intB = logicalAndE(intB, logicalNotE(isInfB));
        realCond = logicalOrE(logicalOrE(logicalOrE(intB, greaterThanEqualE(a(), numericConstE(op, 0))), isInfA),
                              isInfB2);
    } else {
        realCond = logicalOrE(intB, greaterThanEqualE(a(), numericConstE(op, 0)));
    }
    // 3.
    CG::Expr* powAB = intrinsicCallE(CG::INTRINSIC_POW, {op, op}, {op}, {a(), b()});
    ALG_REQUIRE(powAB != 0);
    CG::Region* real = basicBlockR(assignS(yV, castE(powAB, yV->type())));
    // 4.
    CG::Region* viaLog = buildExpOfLogR(aV, bV, yV);
    if (viaLog == nullptr) {
        return nullptr;
    }
    CG::Region* body = ifR(realCond, real, viaLog);
    if (!snf) {
        return body;
    }
    // 5.
    CG::Expr* isNanA = test(CG::INTRINSIC_ISNAN, a());
    CG::Expr* isNanB = test(CG::INTRINSIC_ISNAN, b());
    ALG_REQUIRE_TEXT(isNanA && isNanB, "the NaN tests");
    CG::Region* nan =
        basicBlockR(assignS(yV, complexE(getNonFiniteE(CG::INTRINSIC_GET_NAN, ty), numericConstE(ty, 0), yV->type())));
    // NaN is handled outside the other tests, since comparisons with it are false and would steer
    // the call to the logarithm. The result has a NaN real part and a zero imaginary part.
    return ifR(logicalOrE(isNanA, isNanB), nan, body);
}

// Complex operands: an integer exponent by repeated squaring (a real base by the real power),
// real operands with a real power by the real power, everything else as exp(b log a).
CG::Region* PowerCoder::buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* aV = bodyInput(aInputs, 0);
    CG::Var* bV = bodyInput(aInputs, 1);
    CG::Var* yVar = bodyOutput(aOutputs);
    ALG_REQUIRE(isComplex(yVar) == true);
    CG::Type* op = mCgDtpForOp;
    CG::Type* yType = yVar->type();
    CG::Type* ty = CG::TypeTools::scalarBase(yType);
    // Each type keeps its own shape and takes op as its base: a real a stays real in ta, tyc is
    // complex like y, and tbr is real even for a complex b.
    CG::Type* ta = CG::TypeTools::replacePrimitiveBase(aV->type(), op);
    CG::Type* tyc = CG::TypeTools::replacePrimitiveBase(yType, op);
    CG::Type* tbr = CG::TypeTools::getRealType(bV->type(), op);
    bool snf = getSupportNonFinites();
    auto reA = [&] { return reVar(aV, op); };
    auto imA = [&] { return imVar(aV, op); };
    auto reB = [&] { return reVar(bV, op); };
    auto imB = [&] { return imVar(bV, op); };
    auto c = [&](double aValue) { return numericConstE(op, aValue); };
    auto test = [&](CG::Intrinsic aTest, CG::Expr* aArg) { return intrinsicCallE(aTest, op, boolT(), aArg); };
    auto aInTa = [&] { return aV->type() == ta ? derefE(aV) : castE(derefE(aV), ta); };
    auto assignY = [&](CG::Expr* aValue) { return basicBlockR(assignS(yVar, castE(aValue, yType))); };
    // Reads only the real parts, so it belongs under a condition that both imaginary parts are
    // zero. Each call builds a new region, because the result is placed in two branches.
    auto realPowerR = [&]() -> CG::Region* {
        CG::Expr* powAB = intrinsicCallE(CG::INTRINSIC_POW, {op, op}, {op}, {reA(), reB()});
        ALG_REQUIRE(powAB != 0);
        return basicBlockR(assignS(yVar, complexE(powAB, numericConstE(ty, 0), yType)));
    };

    // 1. An integer exponent; an infinite one is not: repeated squaring would never end.
    CG::Expr* roundReB = intrinsicCallE(CG::INTRINSIC_ROUND, op, op, reB());
    ALG_REQUIRE(roundReB != 0);
    // b = 3 + 0i passes; 3 + 1i and 2.5 + 0i do not.
    CG::Expr* intB = logicalAndE(equalE(imB(), c(0)), equalE(reB(), roundReB));
    CG::Expr* isFiniteU1r = nullptr;
    CG::Expr* isFiniteU2r = nullptr;
    if (snf) {
        isFiniteU1r = test(CG::INTRINSIC_ISFINITE, reA());
        ALG_REQUIRE(isFiniteU1r != 0);
        isFiniteU2r = test(CG::INTRINSIC_ISFINITE, reB());
        ALG_REQUIRE(isFiniteU2r != 0);
        intB = logicalAndE(intB, isFiniteU2r);
    } else {
        // Without non-finite support the exponent is bounded by a range test in place of the
        // ISFINITE call, to the same end: the halving loop must be able to reach zero.
        intB = logicalAndE(intB, withinFiniteRangeE(reB(), op));
    }

    // 2. The integer exponent.
    CG::Region* realBase = realPowerR();
    if (realBase == nullptr) {
        return nullptr;
    }
    CG::Region* square = assignY(multiplyE(aInTa(), aInTa(), ta));
    // r = a^|n| by squaring x = a while n > 0, then y = r or 1 / r.
    CG::Var* x = localV(ta);
    CG::Var* r = localV(tyc);
    CG::Var* n = localV(tbr);
    CG::Expr* absReB = intrinsicCallE(CG::INTRINSIC_ABS, op, op, reB());
    CG::Expr* remN = intrinsicCallE(CG::INTRINSIC_REM, {op, op}, {op}, {derefE(n), c(2.0)});
    CG::Expr* floorHalfN = intrinsicCallE(CG::INTRINSIC_FLOOR, op, op, divisionE(derefE(n), c(2.0), op));
    ALG_REQUIRE_TEXT(absReB && remN && floorHalfN, "the calls of the integer exponent");
    // Trace for n = 5: r = a, x = a^2, n = 2; then x = a^4, n = 1; then r = a^5, n = 0 and the
    // loop ends.
    CG::Region* squaring = ifR(equalE(remN, c(1.0)),
                               basicBlockR(assignS(r, castE(multiplyE(derefE(x), derefE(r), tyc), tyc))));
    // Appended after the if, so it runs for even n too. It must follow the update of r, which
    // needs the x from before the squaring.
    squaring->append(assignS(x, castE(multiplyE(derefE(x), derefE(x), ta), ta)));
    // The halving comes last, because the parity test at the top of the pass reads the old n.
    squaring->append(assignS(n, floorHalfN));
    // r starts at 1, so an exponent of 0 skips the loop and gives 1.
    CG::Region* loop =
        basicBlockR({assignS(x, aInTa()), assignS(r, complexE(c(1.0), c(0), tyc)), assignS(n, castE(absReB, tbr))});
    loop->append(whileR(greaterThanE(derefE(n), c(0)), squaring));
    // n holds only |b|, so the sign is read from b again: b = -2 computes r = a^2 and returns 1 /
    // r.
    loop->append(ifR(lessThanE(reB(), c(0)), assignY(divisionE(c(1.0), derefE(r), tyc)), assignY(derefE(r))));
    // The exponent 2 is answered by one multiplication without the loop.
    CG::Region* complexBase = ifR(equalE(reB(), c(2.0)), square, loop);
    // A NaN in either part of a gives NaN in both parts of y, even for the exponent 0, where the
    // loop would have left 1.
    if (snf) {
        CG::Expr* isNanRe = test(CG::INTRINSIC_ISNAN, reA());
        CG::Expr* isNanIm = test(CG::INTRINSIC_ISNAN, imA());
        ALG_REQUIRE_TEXT(isNanRe && isNanIm, "the NaN tests");
        CG::Region* nan = basicBlockR(assignS(yVar, complexE(getNonFiniteE(CG::INTRINSIC_GET_NAN, ty),
                                                             getNonFiniteE(CG::INTRINSIC_GET_NAN, ty), yType)));
        complexBase = ifR(logicalOrE(isNanRe, isNanIm), nan, complexBase);
    }
    // With a zero imaginary part in a, intB has already ensured the same for b, so the real power
    // applies, also for a negative base: (-2)^3 is -8.
    CG::Region* integerExponent = ifR(equalE(imA(), c(0)), realBase, complexBase);

    // 3. Real operands whose power is real.
    CG::Expr* realCond = greaterThanEqualE(reA(), c(0));
    if (snf) {
        ALG_REQUIRE(isFiniteU1r != 0 && isFiniteU2r != 0);
        // Non-finite real operands go to the real power as well, even with a negative a. The
        // finiteness test of b already sits in intB, so this second use takes a clone.
        realCond = logicalOrE(realCond, logicalNotE(logicalAndE(isFiniteU1r, isFiniteU2r->clone())));
    }
    // With zero imaginary parts, a = 4 and b = 0.5 give the real 2; a = -4 fails realCond and goes
    // on to the logarithm.
    CG::Expr* realCase = logicalAndE(logicalAndE(equalE(imA(), c(0)), equalE(imB(), c(0))), realCond);
    CG::Region* realResult = realPowerR();

    // 4. exp(b log a).
    CG::Region* general = buildExpOfLogR(aV, bV, yVar);
    if (realResult == nullptr || general == nullptr) {
        return nullptr;
    }
    // 5.
    return ifR(intB, realCase, integerExponent, realResult, general);
}

// Emits y = exp(p) (cos q + i sin q) with p + iq = b log a. The working type must be set, and y
// must be complex so that the logarithm of a negative real a has a value.
CG::Region* PowerCoder::buildExpOfLogR(CG::Var* aA, CG::Var* aB, CG::Var* aY)
{
    CG::Type* op = mCgDtpForOp;
    CG::Type* tyr = CG::TypeTools::getRealType(aY->type(), op);
    CG::Type* tbr = CG::TypeTools::getRealType(aB->type(), op);
    CG::Type* logIn = CG::TypeTools::stripMatrix(aA->type());
    CG::Type* logOut = CG::TypeTools::stripMatrix(aY->type());
    // The logarithm goes from a's own type to y's type, not through op, so a real a gets a complex
    // logarithm.
    CG::Expr* logA = intrinsicCallE(CG::INTRINSIC_LOG, logIn, logOut, derefE(aA));
    ALG_REQUIRE(logA != 0);
    // The logarithm is kept in a local because its parts are read up to four times.
    CG::Var* t = localV(logA->type());
    CG::Var* p = localV(tyr);
    CG::Var* q = localV(tyr);
    auto reT = [&] { return complexRealE(derefE(t)); };
    auto imT = [&] { return complexImagE(derefE(t)); };
    CG::Region* body = basicBlockR(assignS(t, logA));
    // The complex product (reT + i imT)(reB + i imB): p takes the difference of the products, q
    // the sum of the cross products.
    if (isComplex(aB)) {
        auto reB = [&] { return reVar(aB, op); };
        auto imB = [&] { return imVar(aB, op); };
        body->append(assignS(p, minusE(multiplyE(reT(), reB(), op), multiplyE(imT(), imB(), op), op)));
        body->append(assignS(q, addE(multiplyE(imT(), reB(), op), multiplyE(reT(), imB(), op), op)));
    } else {
        // A real b just scales both parts of the logarithm.
        body->append(assignS(p, multiplyE(reT(), derefE(aB), tbr)));
        body->append(assignS(q, multiplyE(imT(), derefE(aB), tbr)));
    }
    auto call = [&](CG::Intrinsic aId, CG::Var* aArg) { return intrinsicCallE(aId, op, op, derefE(aArg)); };
    CG::Expr* expP = call(CG::INTRINSIC_EXP, p);
    // The real and imaginary products each hold their own exp(p) call.
    CG::Expr* expP2 = call(CG::INTRINSIC_EXP, p);
    CG::Expr* cosQ = call(CG::INTRINSIC_COS, q);
    CG::Expr* sinQ = call(CG::INTRINSIC_SIN, q);
    ALG_REQUIRE_TEXT(expP && expP2 && cosQ && sinQ, "the calls of exp(b log a)");
    // For a = -1 and b = 0.5 the logarithm is i pi, so p = 0, q = pi/2 and y is i up to rounding.
    // The real part is then a tiny number rather than an exact zero, which is why cases with a
    // real power are kept away from this path.
    body->append(assignS(aY, complexE(multiplyE(expP, cosQ, op), multiplyE(expP2, sinQ, op), aY->type())));
    return body;
}

}  // namespace ALG
