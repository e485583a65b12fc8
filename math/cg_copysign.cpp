// The copysign coder.
#include "math/cg_copysign.hpp"

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// Turns a two-input call into a branch on the sign of u2. checkCall and buildBodyR both merge the
// types of u1, u2 and y into one operation type, so a type without floating point is refused with
// a text in the first and is a failed assertion in the second.
bool CopysignCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&CoderTools::isRealNumber, "real numbers")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* op = getCgDtpForOp(callee->outputType(0), getCgDtpForOp(callee->inputType(0), callee->inputType(1)));
    if (!op->containsRealOrSingle()) {
        return refuseCall("copysign is taken in floating point: no operand is floating point");
    }
    return true;
}

// y = u2 < 0 ? -|u1| : |u1| in the floating operation type; a u2 of -0 or NaN gives |u1|.
CG::Region* CopysignCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u1 = bodyInput(aInputs, 0);
    CG::Var* u2 = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    mCgDtpForOp = getCgDtpForOp(yV->type(), getCgDtpForOp(u1->type(), u2->type()));
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Type* op = mCgDtpForOp;
    // The magnitude is built twice, one expression for each branch: u1 = 3 with u2 = -2 takes
    // absNeg under the minus and gives -3.
    CG::Expr* absNeg = intrinsicCallE(CG::INTRINSIC_ABS, op, op, reVar(u1, op));
    ALG_REQUIRE(absNeg != 0);
    CG::Expr* absPos = intrinsicCallE(CG::INTRINSIC_ABS, op, op, reVar(u1, op));
    ALG_REQUIRE(absPos != 0);
    return ifR(lessThanE(reVar(u2, op), numericConstE(op, 0)),
               basicBlockR(assignS(yV, castE(unaryMinusE(absNeg), yV->type()))),
               basicBlockR(assignS(yV, castE(absPos, yV->type()))));
}

}  // namespace ALG
