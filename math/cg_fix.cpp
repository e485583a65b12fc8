// The fix coder.
#include "math/cg_fix.hpp"

#include "math/roundingtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

CG::Type* FixCoder::operationType(CG::Type* aUBase, CG::Type* aYBase)
{
    // A double or fixed-point u read into a single y's type would round before it is truncated
    // (16777215.5 would give 16777216): double holds it.
    return aUBase->equals(aYBase, 0, 0, 0) ? aYBase : doubleT();
}

bool FixCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&isNumberType, "numbers")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* u = CG::TypeTools::scalarBase(callee->inputType(0));
    CG::Type* op = CG::TypeTools::scalarBase(callee->outputType(0));
    ALG_CHECK_OR_RETURN(op->containsRealOrSingle(), "mCgDtpForOp->containsRealOrSingle()", false);
    ALG_CHECK_OR_RETURN(!isComplex(callee->inputType(0)) || isComplex(callee->outputType(0)), "isComplex(yV) == true",
                        false);
    op = operationType(u, op);
    if (mLowering->getLowerConfig() == CoderServices::LOWER4PLC && !fixCeilFloorExpansionEnds(*this, op)) {
        return refuseCall(endlessExpansionText(op));
    }
    return true;
}

CG::Region* FixCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    // 1. The operation type: y's scalar base, or double (see operationType).
    ALG_REQUIRE(CG::TypeTools::scalarBase(yV->type())->containsRealOrSingle());
    mCgDtpForOp = operationType(CG::TypeTools::scalarBase(uV->type()), CG::TypeTools::scalarBase(yV->type()));
    CG::Type* op = mCgDtpForOp;
    // 2. Complex u: each part truncated on its own, read in the operation type.
    if (isComplex(uV)) {
        ALG_REQUIRE(isComplex(yV) == true);
        CG::Expr* fixRe = intrinsicCallE(CG::INTRINSIC_FIX, op, op, reVar(uV, op));
        CG::Expr* fixIm = intrinsicCallE(CG::INTRINSIC_FIX, op, op, imVar(uV, op));
        ALG_REQUIRE(fixRe != 0 && fixIm != 0);
        return basicBlockR(assignS(yV, complexE(fixRe, fixIm, yV->type())));
    }
    // 3. Real u: ceil below zero, floor otherwise.
    CG::Expr* ceilU = intrinsicCallE(CG::INTRINSIC_CEIL, op, op, reVar(uV, op));
    CG::Expr* floorU = intrinsicCallE(CG::INTRINSIC_FLOOR, op, op, reVar(uV, op));
    ALG_REQUIRE(ceilU != 0 && floorU != 0);
    return ifR(lessThanE(reVar(uV, op), numericConstE(op, 0)), basicBlockR(assignS(yV, castE(ceilU, yV->type()))),
               basicBlockR(assignS(yV, castE(floorU, yV->type()))));
}

}  // namespace ALG
