// The ldexp coder.
#include "math/cg_ldexp.hpp"

#include <cmath>

#include "facade/codertools.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

bool LdexpCoder::leavesCallToTarget() { return !isLower4BXVQ() && !isLower4PLC(); }

bool LdexpCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    if (leavesCallToTarget()) {
        return true;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    return checkTypes({callee->inputType(0), callee->outputType(0)}, &CoderTools::isFloatingPoint,
                      "the value and the result are real floating point") &&
           checkTypes({callee->inputType(1)}, &isBuiltInInteger, "the exponent is a built-in integer");
}

// Zero (and, with non-finite support, infinities and NaN) and a zero exponent give y = u1.
// Otherwise y = u1 2^u2 with one rounding: 2^u2 alone may over- or underflow where the result
// does not, so u1 is first scaled by powers of two that keep it exact until the exponent left is
// one of a normal number.
CG::Region* LdexpCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (leavesCallToTarget()) {
        return nullptr;
    }
    CG::Var* u1V = bodyInput(aInputs, 0);
    CG::Var* u2V = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(isBuiltInInteger(CG::TypeTools::scalarBase(u2V->type())) && !u2V->type()->containsComplexHigh());
    if (yV == nullptr) {
        return basicBlockR();
    }
    // 3.
    mCgDtpForOp = getCgDtpForOp(u1V->type(), yV->type());
    CG::Type* op = mCgDtpForOp;
    CG::Type* intType = CG::TypeTools::scalarBase(u2V->type());
    auto c = [&](double aValue) { return numericConstE(op, aValue); };
    auto e = [&](double aValue) { return numericConstE(intType, aValue); };

    // 4. Which values are their own result.
    CG::Expr* special = equalE(reVar(u1V, op), c(0));
    if (getSupportNonFinites()) {
        CG::Expr* u1rIsFinite = intrinsicCallE(CG::INTRINSIC_ISFINITE, op, boolT(), reVar(u1V, op));
        ALG_REQUIRE(u1rIsFinite != 0);
        special = logicalOrE(special, logicalNotE(u1rIsFinite));
    }
    special = logicalOrE(special, equalE(derefE(u2V), e(0)));

    // 5. m 2^n with n in the exponent range of normal numbers after at most two exact steps
    // each way (a larger |n| over- or underflows whatever the last step).
    bool isSingle = CG::SingleType::isa(op);
    int maxExponent = isSingle ? 127 : 1023;
    int minExponent = isSingle ? -126 : -1022;
    // Scaling down lands at least this far above the subnormal range, so that it stays exact
    // unless the result is zero anyway.
    int downStep = minExponent + (isSingle ? 24 : 53);
    CG::Var* m = localV(op);
    CG::Var* n = localV(intType);
    CG::MathModes counting = getMathModes();
    counting.setOverflowMode(OVERFLOW_MODE_WRAP);
    counting.setRoundingMode(FXP_ROUND_SIMPLEST);
    auto scaleBy = [&](int aExponent) {
        return basicBlockR({assignS(m, multiplyE(derefE(m), c(std::ldexp(1.0, aExponent)), op)),
                            assignS(n, minusE(derefE(n), e(aExponent), intType, &counting))});
    };
    // if (n beyond aLimit) { step; if (n beyond aLimit) { step; if (n beyond aLimit) n = aLimit } }
    auto towards = [&](int aLimit, int aStep, bool aUp) {
        auto beyond = [&] { return aUp ? greaterThanE(derefE(n), e(aLimit)) : lessThanE(derefE(n), e(aLimit)); };
        CG::Region* second = scaleBy(aStep);
        second->append(ifR(beyond(), basicBlockR(assignS(n, e(aLimit)))));
        CG::Region* first = scaleBy(aStep);
        first->append(ifR(beyond(), second));
        return std::make_pair(beyond(), first);
    };
    bool mayExceed = CG::ConstTools::maxStored(intType) > maxExponent;
    bool mayFallBelow = CG::ConstTools::minStored(intType) < minExponent;
    CG::Region* scaled = basicBlockR({assignS(m, reVar(u1V, op)), assignS(n, derefE(u2V))});
    if (mayExceed && mayFallBelow) {
        auto up = towards(maxExponent, maxExponent, true);
        auto down = towards(minExponent, downStep, false);
        scaled->append(ifR(up.first, down.first, up.second, down.second, basicBlockR()));
    } else if (mayExceed || mayFallBelow) {
        auto one = mayExceed ? towards(maxExponent, maxExponent, true) : towards(minExponent, downStep, false);
        scaled->append(ifR(one.first, one.second));
    }
    CG::Expr* pow2U2r = intrinsicCallE(CG::INTRINSIC_POW, {op, op}, {op}, {c(2.0), castE(derefE(n), op)});
    ALG_REQUIRE(pow2U2r);
    scaled->append(assignS(yV, castE(multiplyE(derefE(m), pow2U2r, op), yV->type())));

    return ifR(special, basicBlockR(assignS(yV, castE(reVar(u1V, op), yV->type()))), scaled);
}

}  // namespace ALG
