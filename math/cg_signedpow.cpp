// The signed power coder.
#include "math/cg_signedpow.hpp"

#include "facade/codertools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Builds a power that stays real for a negative base and a fractional exponent. checkCall turns
// calls away first, and buildBodyR then makes an if with one assignment to y in each branch. Both
// get the operation type from the first input and the output through getCgDtpForOp, so the tests
// in checkCall match what buildBodyR requires; a condition changed in one has to change in the
// other. Without an output variable the body is an empty block.
bool SignedPowCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&CoderTools::isRealNumber, "real numbers")) {
        return false;
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    if (!CG::TypeTools::scalarBase(callee->inputType(0))->equals(CG::TypeTools::scalarBase(callee->inputType(1)))) {
        return refuseCall("the two inputs have different types");
    }
    if (!getCgDtpForOp(callee->inputType(0), callee->outputType(0))->containsRealOrSingle()) {
        return refuseCall("the power is taken in floating point: neither u1 nor y is floating point");
    }
    return true;
}

// u1 < 0 and u2 not an integer: y = -pow(-u1, u2); otherwise y = pow(u1, u2); in the floating
// operation type, cast to y.
CG::Region* SignedPowCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u1V = bodyInput(aInputs, 0);
    CG::Var* u2V = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    ALG_REQUIRE(!isComplex(u1V) && !isComplex(u2V) && !isComplex(yV));
    CG::Type* u1BTypeT = CG::TypeTools::scalarBase(u1V->type());
    CG::Type* u2BTypeT = CG::TypeTools::scalarBase(u2V->type());
    ALG_REQUIRE(u1BTypeT->equals(u2BTypeT));
    mCgDtpForOp = getCgDtpForOp(u1V->type(), yV->type());
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Type* op = mCgDtpForOp;
    auto pow = [&](CG::Expr* aBase) {
        return intrinsicCallE(CG::INTRINSIC_POW, {op, op}, {op}, {aBase, reVar(u2V, op)});
    };
    CG::Expr* floorU2 = intrinsicCallE(CG::INTRINSIC_FLOOR, op, op, reVar(u2V, op));
    CG::Expr* powNegU1 = pow(unaryMinusE(reVar(u1V, op)));
    CG::Expr* powU1 = pow(reVar(u1V, op));
    ALG_REQUIRE(floorU2 != 0 && powNegU1 != 0 && powU1 != 0);
    // floor(u2) < u2 holds only for a non-integer u2, negative ones included: -1.5 has the floor
    // -2. So u1 = -4 with u2 = 0.5 gives -(4^0.5) = -2, while u1 = -2 with u2 = 3 goes to pow(-2,
    // 3) = -8.
    CG::Expr* negativeRoot = logicalAndE(lessThanE(reVar(u1V, op), numericConstE(op, 0)),
                                         greaterThanE(reVar(u2V, op), floorU2));
    return ifR(negativeRoot, basicBlockR(assignS(yV, castE(unaryMinusE(powNegU1), yV->type()))),
               basicBlockR(assignS(yV, castE(powU1, yV->type()))));
}

}  // namespace ALG
