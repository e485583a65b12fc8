// The square-root coder.
#include "math/cg_sqrt.hpp"

#include <cmath>

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// Word length, signedness, fraction length and integer bits of a fixed-point description.
struct FixptShape {
    int wordLength;
    int isSigned;
    int fractionLength;
    int integerBits() const { return wordLength - isSigned - fractionLength; }
};

FixptShape shapeOf(const fxpDataTypeProp& aProp)
{
    return FixptShape{static_cast<int>(aProp.wordLength), aProp.isSigned ? 1 : 0, -aProp.fixedExponent};
}

}  // namespace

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
    // from the callee's record, take one that holds both exactly.
    FixptShape u = shapeOf(fxpDtProp(CG::TypeTools::scalarBase(in)));
    FixptShape y = shapeOf(fxpDtProp(CG::TypeTools::scalarBase(out)));
    int fractionLength = std::max(2 * y.fractionLength, u.fractionLength);
    int integerBits = std::max(2 * y.integerBits(), u.integerBits());
    int wordLength = integerBits + fractionLength + u.isSigned;
    if (wordLength >= 1 && wordLength <= 128) {
        CG::Type* wide = typeFactory().fixptType(u.isSigned != 0, static_cast<unsigned>(wordLength), 1.0, -fractionLength, 0.0);
        if (wide != nullptr) {
            mCgDtpForOp = wide;
        }
    }
}

CG::Expr* SqrtCoder::intrinsicCall(CG::Intrinsic aId, CG::Type* aIn, CG::Type* aOut, CG::Expr* aInput)
{
    return getIntrinsicFcnCall(aId, aIn, aOut, aInput, &getMathModes());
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
    CG_ASSERT(mCgDtpForOp->containsRealOrSingle());
    CG::Var* uV = aInputs.get(0);
    CG::Var* yV = aOutputs.get(0);
    if (uV->type()->containsComplexHigh()) {
        return buildComplexBodyR(aInputs, aOutputs);
    }
    if (yV != nullptr && yV->type()->containsComplexHigh()) {
        return buildRealToComplexBodyR(aInputs, aOutputs);
    }
    return buildRealBodyR(aInputs, aOutputs);
}

// y = sqrt(u) through the target's "raw_sqrt" (or the extern "sqrt"); with non-finite support
// a zero (also -0) gives +0.
CG::Region* SqrtCoder::buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = aInputs.get(0);
    CG::Var* yV = aOutputs.get(0);
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* t = mCgDtpForOp;
    CG::Expr* e = getConceptualFcnCall("raw_sqrt", t, reVar(uV, t));
    e->setMathModes(getMathModes());
    if (!getSupportNonFinites()) {
        return basicBlockR(assignS(yV, castE(e, yV->type())));
    }
    CG::Type* tu = CG::TypeTools::scalarBase(uV->type());
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    return ifR(equalE(derefE(uV), numericConstE(tu, 0)), basicBlockR(assignS(yV, numericConstE(ty, 0))),
               basicBlockR(assignS(yV, castE(e, yV->type()))));
}

// u < 0: y = complex(0, sqrt(|u|)); otherwise y = complex(sqrt(u), 0).
CG::Region* SqrtCoder::buildRealToComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = aInputs.get(0);
    CG::Var* yV = aOutputs.get(0);
    CG_ASSERT(!uV->type()->containsComplexHigh());
    CG_ASSERT(!CG::MatrixType::isa(uV->type()));
    CG_ASSERT(!CG::MatrixType::isa(yV->type()));
    CG::Type* tu = CG::TypeTools::scalarBase(uV->type());
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    CG::Expr* absUrE = intrinsicCall(CG::INTRINSIC_ABS, tu, tu, derefE(uV));
    CG_ASSERT(absUrE);
    CG::Expr* sqrtAbsUrE = absUrE ? intrinsicCall(CG::INTRINSIC_SQRT, tu, tu, absUrE) : nullptr;
    CG_ASSERT(sqrtAbsUrE);
    CG::Expr* sqrtUrE = intrinsicCall(CG::INTRINSIC_SQRT, tu, tu, derefE(uV));
    CG_ASSERT(sqrtUrE);
    if (sqrtAbsUrE == nullptr || sqrtUrE == nullptr) {
        return nullptr;
    }
    CG::Region* negative = basicBlockR(assignS(yV, complexE(numericConstE(ty, 0), sqrtAbsUrE, yV->type())));
    CG::Region* positive = basicBlockR(assignS(yV, complexE(sqrtUrE, numericConstE(ty, 0), yV->type())));
    return ifR(lessThanE(derefE(uV), numericConstE(tu, 0)), negative, positive);
}

// The principal root of u = ur + ui i without cancellation: p = sqrt((|u| + |ur|) / 2) and
// q = ui / (2p), or the other way round for ur <= 0; with non-finite support infinite moduli are
// scaled and NaN inputs give NaN results.
CG::Region* SqrtCoder::buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = aInputs.get(0);
    CG::Var* yV = aOutputs.get(0);
    CG_ASSERT(uV->type()->containsComplexHigh() && yV->type()->containsComplexHigh());
    CG_ASSERT(!CG::MatrixType::isa(uV->type()));
    CG_ASSERT(!CG::MatrixType::isa(yV->type()));
    bool snf = getSupportNonFinites();
    CG::Type* uType = uV->type();
    CG::Type* t = CG::TypeTools::scalarBase(uType);
    CG::Type* ty = CG::TypeTools::scalarBase(yV->type());
    auto ur = [&] { return complexRealE(derefE(uV)); };
    auto ui = [&] { return complexImagE(derefE(uV)); };
    auto c = [&](double aValue) { return numericConstE(t, aValue); };
    auto abs = [&](CG::Type* aIn, CG::Expr* aArg) { return intrinsicCall(CG::INTRINSIC_ABS, aIn, t, aArg); };
    auto sqrt = [&](CG::Expr* aArg) { return intrinsicCall(CG::INTRINSIC_SQRT, t, t, aArg); };
    auto isinf = [&](CG::Expr* aArg) { return intrinsicCall(CG::INTRINSIC_ISINF, t, boolT(), aArg); };
    CG::Var* m = localV(t);
    CG::Var* h = localV(t);
    CG::Var* p = localV(t);
    CG::Var* q = localV(t);

    CG::Region* r = basicBlockR();
    // 1. m = |u|.
    CG::Expr* absUrUi = abs(uType, derefE(uV));
    CG_ASSERT(absUrUi != 0);
    if (absUrUi == nullptr) {
        return nullptr;
    }
    r->append(assignS(m, absUrUi));
    // 2. p = sqrt(0.5 m + 0.5 |ur|), scaled when m is infinite.
    auto plainP = [&]() -> CG::Region* {
        CG::Expr* absUr = abs(t, ur());
        CG_ASSERT(absUr != 0);
        CG::Expr* sqrtTPlusA =
            absUr ? sqrt(addE(multiplyE(c(0.5), derefE(m)), multiplyE(c(0.5), absUr))) : nullptr;
        CG_ASSERT(sqrtTPlusA!=0);
        return sqrtTPlusA ? basicBlockR(assignS(p, sqrtTPlusA)) : nullptr;
    };
    if (!snf) {
        CG::Region* pr = plainP();
        if (pr == nullptr) {
            return nullptr;
        }
        r->append(pr);
    } else {
        CG::Expr* absHalfUrUi = abs(uType, complexE(multiplyE(c(0.5), ur()), multiplyE(c(0.5), ui()), uType));
        CG_ASSERT(absHalfUrUi!=0);
        CG::Expr* absUr = abs(t, ur());
        CG_ASSERT(absUr != 0);
        CG::Expr* sqrtTv = sqrt(derefE(m));
        CG_ASSERT(sqrtTv!=0);
        CG::Expr* sqrtOnePlus = sqrt(addE(c(1.0), divisionE(derefE(h), derefE(m))));
        CG_ASSERT(sqrtOnePlus!=0);
        CG::Expr* sqrtM2 = sqrt(derefE(m));
        CG::Expr* isInfM = isinf(derefE(m));
        CG::Region* pr = plainP();
        if (absHalfUrUi == nullptr || absUr == nullptr || sqrtTv == nullptr || sqrtOnePlus == nullptr ||
            sqrtM2 == nullptr || isInfM == nullptr || pr == nullptr) {
            return nullptr;
        }
        CG::Region* scaled = basicBlockR({assignS(m, absHalfUrUi), assignS(h, multiplyE(c(0.5), absUr))});
        scaled->append(ifR(greaterThanE(derefE(m), derefE(h)), basicBlockR(assignS(p, multiplyE(sqrtTv, sqrtOnePlus))),
                           basicBlockR(assignS(p, multiplyE(sqrtM2, c(std::sqrt(2.0)))))));
        r->append(ifR(isInfM, scaled, pr));
    }
    // q = 0.5 (num / den), or num * den when both are infinite.
    auto half = [&](CG::Var* aTarget, CG::Var* aDen, const char* aCheck) -> CG::Region* {
        CG::Region* plain = basicBlockR(assignS(aTarget, multiplyE(c(0.5), divisionE(ui(), derefE(aDen)))));
        if (!snf) {
            return plain;
        }
        CG::Expr* isInfUi = isinf(ui());
        CG_ASSERT(isInfUi != 0);
        CG::Expr* isInfDen = isinf(derefE(aDen));
        CG_ASSERT_TEXT(isInfDen != 0, aCheck);
        if (isInfUi == nullptr || isInfDen == nullptr) {
            return nullptr;
        }
        return ifR(logicalAndE(isInfUi, isInfDen), basicBlockR(assignS(aTarget, multiplyE(ui(), derefE(aDen)))), plain);
    };
    // 3. ur > 0: q = 0.5 ui / p.
    CG::Region* positive = half(q, p, "isInfYr != 0");
    // 4. ur <= 0: q = copysign(p, ui) when p > 0 and ui < 0, else p; then p = 0.5 ui / q for ur < 0.
    CG::Expr* copysignYrUi = getIntrinsicFcnCall(CG::INTRINSIC_COPYSIGN, {t, t}, {t}, {derefE(p), ui()}, &getMathModes());
    CG_ASSERT(copysignYrUi != 0);
    CG::Region* otherP = half(p, q, "isInfYi != 0");
    if (positive == nullptr || copysignYrUi == nullptr || otherP == nullptr) {
        return nullptr;
    }
    CG::Region* notPositive = ifR(logicalAndE(greaterThanE(derefE(p), c(0)), lessThanE(ui(), c(0))),
                                  basicBlockR(assignS(q, copysignYrUi)), basicBlockR(assignS(q, derefE(p))));
    notPositive->append(ifR(lessThanE(ur(), c(0)), otherP));
    r->append(ifR(greaterThanE(ur(), c(0)), positive, notPositive));
    // 5. y = complex(p, q).
    r->append(assignS(yV, complexE(derefE(p), derefE(q), yV->type())));

    CG::Expr* sqrtUrE = sqrt(ur());
    CG_ASSERT(sqrtUrE != 0);
    if (sqrtUrE == nullptr) {
        return nullptr;
    }
    CG::Expr* onRealAxis = logicalAndE(equalE(ui(), c(0)), greaterThanEqualE(ur(), c(0)));
    CG::Region* realRoot = basicBlockR(assignS(yV, complexE(sqrtUrE, numericConstE(ty, 0), yV->type())));
    if (!snf) {
        return ifR(onRealAxis, realRoot, r);
    }
    CG::Expr* uIsNaNCond = getIntrinsicFcnCall(CG::INTRINSIC_ISNAN, uType, boolT(), derefE(uV), &getMathModes());
    CG_ASSERT(uIsNaNCond != 0);
    CG::Expr* nan1 = getNonFiniteE(CG::INTRINSIC_GET_NAN, ty);
    CG::Expr* nan2 = getNonFiniteE(CG::INTRINSIC_GET_NAN, ty);
    CG::Expr* nan3 = getNonFiniteE(CG::INTRINSIC_GET_NAN, ty);
    bool getNaNE = nan1 != nullptr && nan2 != nullptr && nan3 != nullptr;
    CG_ASSERT(getNaNE != 0);
    if (uIsNaNCond == nullptr || !getNaNE) {
        return nullptr;
    }
    CG::Region* nanResult = ifR(equalE(ui(), c(0)), basicBlockR(assignS(yV, complexE(nan1, numericConstE(ty, 0), yV->type()))),
                                basicBlockR(assignS(yV, complexE(nan2, nan3, yV->type()))));
    return ifR(onRealAxis, uIsNaNCond, realRoot, nanResult, r);
}

// y = the largest value of y's type whose square does not exceed u, found one result bit at a
// time from the top; then one rounding step toward u for the rounding modes that round up.
CG::Region* SqrtCoder::buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG_ASSERT(!mCgDtpForOp->containsRealOrSingle());
    CG::Var* uV = aInputs.get(0);
    CG::Var* yV = aOutputs.get(0);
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
    int k = s ? wl - 2 : wl - 1;
    auto viewed = [&](CG::Expr* aExpr, CG::Type* aAs) { return fxpReInterpretWithContainerChangeE(aExpr, aAs); };

    CG::Var* yOut = localV(yType, "yOut");
    CG::Var* tmp01 = localV(yType, "tmp01_y");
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
    if (rounding == FXP_ROUND_NEAREST || rounding == FXP_ROUND_CEIL || rounding == FXP_ROUND_ROUND ||
        rounding == FXP_ROUND_CONVERGENT) {
        CG::Var* tmp04 = localV(yType, "tmp04_yplusone");
        CG::Expr* max = numericConstE(yType, (std::ldexp(1.0, wl - s) - 1) * std::ldexp(1.0, e));
        CG::Region* fix = basicBlockR({assignS(tmp04, addE(viewed(derefE(yOut), yType), numericConstE(yType, std::ldexp(1.0, e)), yType)),
                                       assignS(tmp02, multiplyE(viewed(derefE(yOut), yType), viewed(derefE(yOut), yType), op))});
        CG::Expr* roundUp = nullptr;
        if (rounding == FXP_ROUND_CEIL) {
            roundUp = lessThanE(derefE(tmp02), derefE(tmp03));
        } else {
            roundUp = lessThanE(minusE(multiplyE(derefE(tmp04), derefE(tmp04), op), derefE(tmp03), op),
                                minusE(derefE(tmp03), derefE(tmp02), op));
        }
        fix->append(ifR(roundUp, basicBlockR(assignS(yOut, derefE(tmp04)))));
        b->append(ifR(lessThanE(viewed(derefE(yOut), yType), max), fix));
    }
    b->append(assignS(yV, derefE(yOut)));
    if (getSupportNonFinites()) {
        body->append(ifR(greaterThanE(derefE(uV), numericConstE(uType, 0)), b,
                         basicBlockR(assignS(yV, numericConstE(yType, 0)))));
    } else {
        body->append(b);
    }
    return body;
}

}  // namespace ALG
