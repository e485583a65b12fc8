// The square-root coder.
#include "math/cg_sqrt.hpp"

#include <cmath>

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Computes square roots with one of four bodies, chosen by the operation type and by whether the
// operands are complex. configure settles mCgDtpForOp, or sets fNoExactOperationType when no type
// is wide enough; checkCall reads both, so it depends on configure having run. A floating
// operation type leads to the real, real-to-complex or complex body, and a fixed-point one to a
// bit-by-bit search that uses only multiplications, comparisons and shifts. getSupportNonFinites
// adds the branches for infinities, NaN and signed zero in the floating bodies, and a guard for u
// <= 0 in the fixed-point one.
void SqrtCoder::configure()
{
    ScalarMathCoder::configure();
    if (mCgDtpForOp != nullptr) {
        return;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* in = callee->inputType(0);
    CG::Type* out = callee->outputType(0);
    mCgDtpForOp = getCgDtpForOp(in, out);
    if (mCgDtpForOp->containsRealOrSingle()) {
        return;
    }
    // The bisection squares candidates of y and compares them with u: without an operation type
    // from the callee's record, take one that holds both exactly. The rounding step to nearest
    // also forms (y + lsb)^2 - u and u - y^2, which for a negative u need one bit more.
    FixptShape u = CoderTools::fixptShape(fxpDtProp(CG::TypeTools::scalarBase(in)));
    FixptShape y = CoderTools::fixptShape(fxpDtProp(CG::TypeTools::scalarBase(out)));
    int differenceBit = (u.isSigned != 0 && CoderTools::roundsToNearest(getMathModes().getRoundingMode())) ? 1 : 0;
    // A square has twice the fraction bits and twice the integer bits of y, and u must fit as
    // well, so each part takes the larger need. For an unsigned u with 8 integer and 8 fraction
    // bits and a y with 4 and 12, the fraction is max(24, 8) = 24, the integer part max(8, 8) = 8
    // and the word 32 bits. If u is signed with the same bits, the sign makes it 33, and rounding
    // to nearest 34.
    int fractionLength = std::max(2 * y.fractionLength, u.fractionLength);
    int integerBits = std::max(2 * y.integerBits(), u.integerBits()) + differenceBit;
    int wordLength = integerBits + fractionLength + u.isSigned;
    CG::Type* wide = wordLength >= 1 && wordLength <= 128
                         ? typeFactory().fixptType(u.isSigned != 0, static_cast<unsigned>(wordLength), 1.0, -fractionLength, 0.0)
                         : nullptr;
    if (wide != nullptr) {
        mCgDtpForOp = wide;
    } else {
        // mCgDtpForOp keeps the type from getCgDtpForOp here, which need not hold the squares, so
        // the flag is what makes checkCall refuse the call.
        fNoExactOperationType = true;
    }
}

namespace {

bool isFloating(const CG::Type* aType) { return aType->containsRealOrSingle(); }

// Real or complex floating point, real fixed point and integers; no booleans, no complex fixed point.
bool handledBySqrt(const CG::Type* aType)
{
    return !CG::BoolType::isa(aType) && (isFloating(aType) || !CG::ComplexType::isa(aType));
}

}  // namespace

bool SqrtCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() ||
        !checkScalarOperands(&handledBySqrt, "floating point, real fixed point and integers")) {
        return false;
    }
    if (fNoExactOperationType) {
        return refuseCall("no exact operation type of at most 128 bits holds the squares of the result");
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* u = CG::TypeTools::scalarBase(callee->inputType(0));
    CG::Type* y = CG::TypeTools::scalarBase(callee->outputType(0));
    CG::Type* op = mCgDtpForOp;
    if (!CG::NumericType::isa(op) || CG::BoolType::isa(op)) {
        return refuseCall(std::string("the operation type ") + op->name() + " is not a real number type");
    }
    // The fixed-point body has no path for floating-point operands, and buildBodyR picks the body
    // by the operation type alone. The opposite mix, a floating operation type with fixed-point
    // operands, is accepted.
    if (!isFloating(op) && (isFloating(u) || isFloating(y))) {
        return refuseCall(std::string("a fixed-point operation type ") + op->name() + " for floating-point operands");
    }
    return checkComplexResult();
}

CG::Region* SqrtCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (mCgDtpForOp->containsRealOrSingle()) {
        return buildFloatBodyR(aInputs, aOutputs);
    }
    return buildFixptBodyR(aInputs, aOutputs);
}

CG::Region* SqrtCoder::buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    // The input is tested first: a complex u needs the full complex formula, and that body
    // requires y to be complex too. Only a real u with a complex y goes on to the next test.
    if (uV->type()->containsComplexHigh()) {
        return buildComplexBodyR(aInputs, aOutputs);
    }
    if (yV->type()->containsComplexHigh()) {
        return buildRealToComplexBodyR(aInputs, aOutputs);
    }
    return buildRealBodyR(aInputs, aOutputs);
}

// y = sqrt(u) through the target's "raw_sqrt" (or the extern "sqrt"); with non-finite support
// a zero (also -0) gives +0.
CG::Region* SqrtCoder::buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Type* t = mCgDtpForOp;
    CG::Expr* e = conceptualCallE("raw_sqrt", t, reVar(uV, t));
    if (!getSupportNonFinites()) {
        return basicBlockR(assignS(yV, castE(e, yV->type())));
    }
    CG::Type* tu = CG::TypeTools::scalarBase(uV->type());
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    // The explicit branch is needed for -0, whose IEEE square root is -0. NaN does not equal zero,
    // so it goes on to the root call.
    return ifR(equalE(derefE(uV), numericConstE(tu, 0)), basicBlockR(assignS(yV, numericConstE(ty, 0))),
               basicBlockR(assignS(yV, castE(e, yV->type()))));
}

// u < 0: y = complex(0, sqrt(|u|)); otherwise y = complex(sqrt(u), 0).
CG::Region* SqrtCoder::buildRealToComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!uV->type()->containsComplexHigh());
    ALG_REQUIRE(!CG::MatrixType::isa(uV->type()));
    ALG_REQUIRE(!CG::MatrixType::isa(yV->type()));
    CG::Type* tu = CG::TypeTools::scalarBase(uV->type());
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    // The magnitude is needed because this root is used for u < 0: u = -4 gives complex(0, 2), and
    // u = 4 gives complex(2, 0).
    CG::Expr* absUrE = intrinsicCallE(CG::INTRINSIC_ABS, tu, tu, derefE(uV));
    ALG_REQUIRE(absUrE);
    CG::Expr* sqrtAbsUrE = intrinsicCallE(CG::INTRINSIC_SQRT, tu, tu, absUrE);
    ALG_REQUIRE(sqrtAbsUrE);
    CG::Expr* sqrtUrE = intrinsicCallE(CG::INTRINSIC_SQRT, tu, tu, derefE(uV));
    ALG_REQUIRE(sqrtUrE);
    CG::Region* negative = basicBlockR(assignS(yV, complexE(numericConstE(ty, 0), sqrtAbsUrE, yV->type())));
    CG::Region* positive = basicBlockR(assignS(yV, complexE(sqrtUrE, numericConstE(ty, 0), yV->type())));
    return ifR(lessThanE(derefE(uV), numericConstE(tu, 0)), negative, positive);
}

// The principal root of u = ur + ui i without cancellation: p = sqrt((|u| + |ur|) / 2) and
// q = ui / (2p), or the other way round for ur <= 0; with non-finite support infinite moduli are
// scaled and NaN inputs give NaN results.
CG::Region* SqrtCoder::buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(uV->type()->containsComplexHigh() && yV->type()->containsComplexHigh());
    ALG_REQUIRE(!CG::MatrixType::isa(uV->type()));
    ALG_REQUIRE(!CG::MatrixType::isa(yV->type()));
    bool snf = getSupportNonFinites();
    CG::Type* uType = uV->type();
    CG::Type* t = CG::TypeTools::scalarBase(uType);
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    // These helpers build a new expression on each call, so a value used in several statements,
    // such as ur, does not share one expression node between them.
    auto ur = [&] { return complexRealE(derefE(uV)); };
    auto ui = [&] { return complexImagE(derefE(uV)); };
    auto c = [&](double aValue) { return numericConstE(t, aValue); };
    auto abs = [&](CG::Type* aIn, CG::Expr* aArg) { return intrinsicCallE(CG::INTRINSIC_ABS, aIn, t, aArg); };
    auto sqrt = [&](CG::Expr* aArg) { return intrinsicCallE(CG::INTRINSIC_SQRT, t, t, aArg); };
    auto isinf = [&](CG::Expr* aArg) { return intrinsicCallE(CG::INTRINSIC_ISINF, t, boolT(), aArg); };
    CG::Var* m = localV(t);
    CG::Var* h = localV(t);
    CG::Var* p = localV(t);
    CG::Var* q = localV(t);

    CG::Region* r = basicBlockR();
    // 1. m = |u|.
    CG::Expr* absUrUi = abs(uType, derefE(uV));
    ALG_REQUIRE(absUrUi != 0);
    r->append(assignS(m, absUrUi));
    // 2. p = sqrt(0.5 m + 0.5 |ur|), scaled when m is infinite.
    CG::Expr* absUr = abs(t, ur());
    ALG_REQUIRE(absUr != 0);
    // For u = 3 + 4i, m is 5 and p = sqrt(2.5 + 1.5) = 2. Both terms are non-negative, so nothing
    // cancels. Each is halved before the addition, which keeps the sum from overflowing when m and
    // |ur| are near the largest finite value.
    CG::Expr* sqrtTPlusA = sqrt(addE(multiplyE(c(0.5), derefE(m)), multiplyE(c(0.5), absUr)));
    ALG_REQUIRE(sqrtTPlusA!=0);
    CG::Region* plainP = basicBlockR(assignS(p, sqrtTPlusA));
    if (!snf) {
        r->append(plainP);
    } else {
        // |u| can overflow although both parts are finite. Halving the parts first gives a modulus
        // m' = |u| / 2, and with h = |ur| / 2 the wanted root is sqrt(m' + h).
        CG::Expr* absHalfUrUi = abs(uType, complexE(multiplyE(c(0.5), ur()), multiplyE(c(0.5), ui()), uType));
        ALG_REQUIRE(absHalfUrUi!=0);
        CG::Expr* absUrHalf = abs(t, ur());
        ALG_REQUIRE(absUrHalf != 0);
        CG::Expr* sqrtTv = sqrt(derefE(m));
        ALG_REQUIRE(sqrtTv!=0);
        CG::Expr* sqrtOnePlus = sqrt(addE(c(1.0), divisionE(derefE(h), derefE(m))));
        ALG_REQUIRE(sqrtOnePlus!=0);
        CG::Expr* sqrtM2 = sqrt(derefE(m));
        ALG_REQUIRE_TEXT(sqrtM2 != 0, "sqrtTv!=0");
        CG::Expr* isInfM = isinf(derefE(m));
        ALG_REQUIRE(isInfM != 0);
        // m is overwritten before the roots built above are evaluated, so sqrtTv, sqrtOnePlus and
        // sqrtM2 all see the halved modulus and not the infinite one.
        CG::Region* scaled = basicBlockR({assignS(m, absHalfUrUi), assignS(h, multiplyE(c(0.5), absUrHalf))});
        // sqrt(m + h) is split into sqrt(m) * sqrt(1 + h / m), so that the sum m + h is never
        // formed. When m is not greater than h the two are equal and the second factor is sqrt(2);
        // taking it as a constant also avoids infinity divided by infinity, which is NaN.
        scaled->append(ifR(greaterThanE(derefE(m), derefE(h)), basicBlockR(assignS(p, multiplyE(sqrtTv, sqrtOnePlus))),
                           basicBlockR(assignS(p, multiplyE(sqrtM2, c(std::sqrt(2.0)))))));
        r->append(ifR(isInfM, scaled, plainP));
    }
    // aTarget = 0.5 (ui / aDen), or ui * aDen when both are infinite.
    auto half = [&](CG::Var* aTarget, CG::Var* aDen, const char* aCheck) -> CG::Region* {
        CG::Region* plain = basicBlockR(assignS(aTarget, multiplyE(c(0.5), divisionE(ui(), derefE(aDen)))));
        if (!snf) {
            return plain;
        }
        CG::Expr* isInfUi = isinf(ui());
        ALG_REQUIRE(isInfUi != 0);
        CG::Expr* isInfDen = isinf(derefE(aDen));
        ALG_REQUIRE_TEXT(isInfDen != 0, aCheck);
        // Infinity divided by infinity would give NaN; the product stays infinite and keeps the
        // sign that the quotient would have had.
        return ifR(logicalAndE(isInfUi, isInfDen), basicBlockR(assignS(aTarget, multiplyE(ui(), derefE(aDen)))), plain);
    };
    // 3. ur > 0: q = 0.5 ui / p.
    CG::Region* positive = half(q, p, "isInfYr != 0");
    if (positive == nullptr) {
        return nullptr;
    }
    // 4. ur <= 0: q = copysign(p, ui) when p > 0 and ui < 0, else p; then p = 0.5 ui / q for ur < 0.
    CG::Expr* copysignYrUi = intrinsicCallE(CG::INTRINSIC_COPYSIGN, {t, t}, {t}, {derefE(p), ui()});
    ALG_REQUIRE(copysignYrUi != 0);
    CG::Region* otherP = half(p, q, "isInfYi != 0");
    if (otherP == nullptr) {
        return nullptr;
    }
    // The real part of the principal root must not be negative, so the imaginary part carries the
    // sign of ui. For u = -3 - 4i, p is 2 and q becomes -2; the next step then sets p = 0.5 * (-4
    // / -2) = 1, which gives 1 - 2i. The order matters, since q must take the old p before p is
    // replaced.
    CG::Region* notPositive = ifR(logicalAndE(greaterThanE(derefE(p), c(0)), lessThanE(ui(), c(0))),
                                  basicBlockR(assignS(q, copysignYrUi)), basicBlockR(assignS(q, derefE(p))));
    // For ur = 0 both parts have the same size and p is already right: u = 2i gives p = q = 1.
    // Skipping the division also keeps u = 0 from dividing zero by zero.
    notPositive->append(ifR(lessThanE(ur(), c(0)), otherP));
    r->append(ifR(greaterThanE(ur(), c(0)), positive, notPositive));
    // 5. y = complex(p, q).
    r->append(assignS(yV, complexE(derefE(p), derefE(q), yV->type())));

    CG::Expr* sqrtUrE = sqrt(ur());
    ALG_REQUIRE(sqrtUrE != 0);
    // A non-negative real u needs just one real root. A negative real one stays with the general
    // formula: -4 + 0i gives p = 2, q = 2, then p = 0, so y = 0 + 2i.
    CG::Expr* onRealAxis = logicalAndE(equalE(ui(), c(0)), greaterThanEqualE(ur(), c(0)));
    CG::Region* realRoot = basicBlockR(assignS(yV, complexE(sqrtUrE, numericConstE(ty, 0), yV->type())));
    if (!snf) {
        return ifR(onRealAxis, realRoot, r);
    }
    CG::Expr* uIsNaNCond = intrinsicCallE(CG::INTRINSIC_ISNAN, uType, boolT(), derefE(uV));
    ALG_REQUIRE(uIsNaNCond != 0);
    CG::Expr* nan1 = getNonFiniteE(CG::INTRINSIC_GET_NAN, ty);
    CG::Expr* nan2 = getNonFiniteE(CG::INTRINSIC_GET_NAN, ty);
    CG::Expr* nan3 = getNonFiniteE(CG::INTRINSIC_GET_NAN, ty);
    bool getNaNE = nan1 != nullptr && nan2 != nullptr && nan3 != nullptr;
    ALG_REQUIRE(getNaNE != 0);
    // A zero imaginary part is kept: NaN + 0i gives NaN + 0i, while a NaN with a nonzero or NaN
    // imaginary part gives NaN in both parts.
    CG::Region* nanResult = ifR(equalE(ui(), c(0)), basicBlockR(assignS(yV, complexE(nan1, numericConstE(ty, 0), yV->type()))),
                                basicBlockR(assignS(yV, complexE(nan2, nan3, yV->type()))));
    // The real-axis test can come first because comparisons with NaN are false, so a NaN in either
    // part falls through to the NaN test.
    return ifR(onRealAxis, uIsNaNCond, realRoot, nanResult, r);
}

// y = the largest value of y's type whose square does not exceed u, found one result bit at a
// time from the top; then one rounding step toward u for the rounding modes that round up.
CG::Region* SqrtCoder::buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    ALG_REQUIRE(!mCgDtpForOp->containsRealOrSingle());
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    CG::Region* body = basicBlockR(commentS("Fixed-Point Sqrt Computation by the bisection method."));
    if (yV == nullptr) {
        return body;
    }
    CG::Type* uType = getBaseType(uV->type());
    CG::Type* yType = CG::TypeTools::scalarBase(yV->type());
    fxpDataTypeProp prop = fxpDtProp(yType);
    int wl = static_cast<int>(prop.wordLength);
    int s = prop.isSigned ? 1 : 0;
    int e = prop.fixedExponent;
    CG::Type* cy = containerT(yType);
    CG::Type* op = mCgDtpForOp;
    // k is the highest bit below the sign: 6 for a signed 8-bit y, 7 for an unsigned one. The sign
    // bit is never tried, so the root cannot turn negative.
    int k = s ? wl - 2 : wl - 1;
    auto viewed = [&](CG::Expr* aExpr, CG::Type* aAs) { return fxpReInterpretWithContainerChangeE(aExpr, aAs); };

    CG::Var* yOut = localV(yType, "yOut");
    CG::Var* tmp01 = localV(yType, "tmp01_y");
    // The mask has the container type of y, because the bits are set on the stored integer; viewed
    // changes between the stored integer and the fixed-point value without scaling.
    CG::Var* shiftMask = localV(cy, "shiftMask");
    CG::Var* tmp02 = localV(op, "tmp02_ySquare");
    CG::Var* tmp03 = localV(op, "tmp03_u");
    CG::Var* iBit = localV(sint32T(), "iBit");

    CG::Region* b = basicBlockR({assignS(yOut, numericConstE(yType, 0)),
                                 assignS(shiftMask, numericConstE(cy, std::ldexp(1.0, k))),
                                 assignS(tmp03, castE(viewed(derefE(uV), uType), op))});
    // Try each result bit from the top: keep it when the candidate's square still fits under u.
    CG::Region* tryBit = basicBlockR(assignS(
        tmp01, castE(viewed(bitwiseOrE(viewed(derefE(yOut), cy), derefE(shiftMask), cy), yType), yType)));
    tryBit->append(assignS(tmp02, multiplyE(derefE(tmp01), derefE(tmp01), op)));
    tryBit->append(ifR(lessThanEqualE(derefE(tmp02), derefE(tmp03)), basicBlockR(assignS(yOut, derefE(tmp01)))));
    tryBit->append(assignS(shiftMask, shiftRightLogicE(derefE(shiftMask),
                                                       numericConstE(intT(static_cast<unsigned>(current_BitsPerInt()), false), 1),
                                                       cy)));
    b->append(forLoopR(iBit, sint32E(k), tryBit));

    // Round up by one LSB when the rounding mode asks and y + lsb is nearer (or, for ceiling,
    // when y^2 is still below u).
    int rounding = getMathModes().getRoundingMode();
    if (CoderTools::mayRoundUp(rounding)) {
        CG::Var* tmp04 = localV(yType, "tmp04_yplusone");
        // The largest value of y, for example (2^7 - 1) * 2^-4 = 7.9375 for a signed 8-bit y with
        // exponent -4. Rounding up is allowed only below it, because y + lsb would not fit in y's
        // type otherwise.
        CG::Expr* max = numericConstE(yType, (std::ldexp(1.0, wl - s) - 1) * std::ldexp(1.0, e));
        // tmp02 has to be computed again: the loop leaves the square of the last candidate in it,
        // and that candidate may have been rejected.
        CG::Region* fix = basicBlockR({assignS(tmp04, addE(viewed(derefE(yOut), yType), numericConstE(yType, std::ldexp(1.0, e)), yType)),
                                       assignS(tmp02, multiplyE(viewed(derefE(yOut), yType), viewed(derefE(yOut), yType), op))});
        // Nearness is measured between the squares and u. With y = 3 and u = 13 the distances are
        // 16 - 13 = 3 and 13 - 9 = 4, so y becomes 4; with u = 10 they are 6 and 1, and y stays 3.
        // The ceiling test needs only 9 < 10 and gives 4. The comparisons are strict, so an exact
        // square such as u = 9 stays at 3.
        CG::Expr* roundUp = CoderTools::roundsToNearest(rounding)
                                ? lessThanE(minusE(multiplyE(derefE(tmp04), derefE(tmp04), op), derefE(tmp03), op),
                                            minusE(derefE(tmp03), derefE(tmp02), op))
                                : lessThanE(derefE(tmp02), derefE(tmp03));
        fix->append(ifR(roundUp, basicBlockR(assignS(yOut, derefE(tmp04)))));
        b->append(ifR(lessThanE(viewed(derefE(yOut), yType), max), fix));
    }
    b->append(assignS(yV, derefE(yOut)));
    if (getSupportNonFinites()) {
        // Zero and negative inputs get 0 directly, without running the search.
        body->append(ifR(greaterThanE(derefE(uV), numericConstE(uType, 0)), b,
                         basicBlockR(assignS(yV, numericConstE(yType, 0)))));
    } else {
        body->append(b);
    }
    return body;
}

}  // namespace ALG
