// The signed square root coder.
#include "math/cg_signedsqrt.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// u < 0: y = -sqrt(|u|); otherwise y = sqrt(u); in the floating operation type.
CG::Region* SignedSqrtCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = aInputs.get(0);
    CG::Var* yV = aOutputs.get(0);
    mCgDtpForOp = getCgDtpForOp(uV->type(), yV ? yV->type() : uV->type());
    CG_ASSERT(mCgDtpForOp->containsRealOrSingle());
    CG_ASSERT(isComplex(uV) == false);
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* op = mCgDtpForOp;
    CG::Expr* absU = getIntrinsicFcnCall(CG::INTRINSIC_ABS, op, op, reVar(uV, op), &getMathModes());
    CG::Expr* sqrtAUr = absU ? getIntrinsicFcnCall(CG::INTRINSIC_SQRT, op, op, absU, &getMathModes()) : nullptr;
    CG_ASSERT(sqrtAUr != 0);
    CG::Expr* sqrtUr = getIntrinsicFcnCall(CG::INTRINSIC_SQRT, op, op, reVar(uV, op), &getMathModes());
    CG_ASSERT(sqrtUr != 0);
    if (sqrtAUr == nullptr || sqrtUr == nullptr) {
        return nullptr;
    }
    return ifR(lessThanE(reVar(uV, op), numericConstE(op, 0)),
               basicBlockR(assignS(yV, castE(unaryMinusE(sqrtAUr), yV->type()))),
               basicBlockR(assignS(yV, castE(sqrtUr, yV->type()))));
}

}  // namespace ALG
