// The signed square root coder.
#include "math/cg_signedsqrt.hpp"

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Builds a square root that is odd around zero, so a negative input gives a negative root instead
// of NaN. checkCall refuses a call whose operation type is not floating point, and buildBodyR
// requires the same of the type it stores in mCgDtpForOp before it builds the two branches.
bool SignedSqrtCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&CoderTools::isRealNumber, "real numbers")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    if (!getCgDtpForOp(callee->inputType(0), callee->outputType(0))->containsRealOrSingle()) {
        return refuseCall("the root is taken in floating point: neither operand is floating point");
    }
    return true;
}

// u < 0: y = -sqrt(|u|); otherwise y = sqrt(u); in the floating operation type.
CG::Region* SignedSqrtCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    mCgDtpForOp = getCgDtpForOp(uV->type(), yV ? yV->type() : uV->type());
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    ALG_REQUIRE(isComplex(uV) == false);
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* op = mCgDtpForOp;
    // The root of a negative real number is NaN, so this branch takes the root of |u| and puts the
    // sign back afterwards: u = -9 gives 9, then 3, then y = -3.
    CG::Expr* absU = intrinsicCallE(CG::INTRINSIC_ABS, op, op, reVar(uV, op));
    CG::Expr* sqrtAUr = intrinsicCallE(CG::INTRINSIC_SQRT, op, op, absU);
    ALG_REQUIRE(sqrtAUr != 0);
    CG::Expr* sqrtUr = intrinsicCallE(CG::INTRINSIC_SQRT, op, op, reVar(uV, op));
    ALG_REQUIRE(sqrtUr != 0);
    return ifR(lessThanE(reVar(uV, op), numericConstE(op, 0)),
               basicBlockR(assignS(yV, castE(unaryMinusE(sqrtAUr), yV->type()))),
               basicBlockR(assignS(yV, castE(sqrtUr, yV->type()))));
}

}  // namespace ALG
