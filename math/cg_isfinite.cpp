// The isfinite coder.
#include "math/cg_isfinite.hpp"

#include "math/nonfinitetools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

bool IsFiniteCoder::checkCall()
{
    return ScalarMathCoder::checkCall() && checkScalarOperands(&isNumberOrBooleanType, "numbers and booleans");
}

CG::Region* IsFiniteCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    if (yV == nullptr) {
        return basicBlockR();
    }
    // 1. Only floating-point values on a target with non-finite values can be other than finite.
    mCgDtpForOp = nonFiniteOperationType(*this, uV->type());
    CG::Type* op = mCgDtpForOp;
    if (!isFloatType(op) || !nonFiniteTestsSupported(*this)) {
        notifyFoldedTest(mLowerFcnCallExpr, "isFinite");
        return basicBlockR(assignS(yV, castE(boolE(true), yV->type())));
    }
    // 2. Neither NaN nor infinite, for the real part and for a complex u the imaginary part too;
    // the tests are lowered in the next iteration.
    auto finite = [&](CG::Expr* aPart, CG::Expr* aSamePart) -> CG::Expr* {
        CG::Expr* isNaN = intrinsicCallE(CG::INTRINSIC_ISNAN, op, boolT(), aPart);
        CG::Expr* isInf = intrinsicCallE(CG::INTRINSIC_ISINF, op, boolT(), aSamePart);
        return isNaN != nullptr && isInf != nullptr ? logicalAndE(logicalNotE(isNaN), logicalNotE(isInf)) : nullptr;
    };
    CG::Expr* c = finite(reVar(uV, op), reVar(uV, op));
    ALG_REQUIRE(c != 0);
    if (isComplex(uV)) {
        CG::Expr* imFinite = finite(imVar(uV, op), imVar(uV, op));
        ALG_REQUIRE(imFinite != 0);
        c = logicalAndE(c, imFinite);
    }
    return basicBlockR(assignS(yV, castE(c, yV->type())));
}

}  // namespace ALG
