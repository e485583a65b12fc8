// The isinf coder.
#include "math/cg_isinf.hpp"

#include <cmath>

#include "math/nonfinitetools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

bool IsInfCoder::checkCall()
{
    return ScalarMathCoder::checkCall() && checkScalarOperands(&isNumberOrBooleanType, "numbers and booleans");
}

CG::Region* IsInfCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    if (bodyOutput(aOutputs) == nullptr) {
        return basicBlockR();
    }
    mCgDtpForOp = nonFiniteOperationType(*this, uV->type());
    return isComplex(uV) ? buildComplexBodyR(aInputs, aOutputs) : buildRealBodyR(aInputs, aOutputs);
}

// u equals +inf or -inf, the constants of the non-finite coder.
CG::Region* IsInfCoder::buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!isComplex(uV));
    ALG_REQUIRE(mCgDtpForOp != 0);
    CG::Type* op = mCgDtpForOp;
    if (isFloatType(op) && nonFiniteTestsSupported(*this)) {
        // A constant takes the place of a value that could not be built (after its report).
        CG::Expr* p = getNonFiniteE(CG::INTRINSIC_GET_INF, op);
        CG::Expr* m = getNonFiniteE(CG::INTRINSIC_GET_MINUS_INF, op);
        p = p != nullptr ? p : numericConstE(op, HUGE_VAL);
        m = m != nullptr ? m : numericConstE(op, -HUGE_VAL);
        CG::Expr* isInf = logicalOrE(equalE(reVar(uV, op), p), equalE(reVar(uV, op), m));
        return basicBlockR(assignS(yV, castE(isInf, yV->type())));
    }
    notifyFoldedTest(mLowerFcnCallExpr, "isInf");
    return basicBlockR(assignS(yV, castE(boolE(false), yV->type())));
}

// Either part is infinite; the two real tests are lowered in the next iteration.
CG::Region* IsInfCoder::buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(isComplex(uV));
    ALG_REQUIRE(mCgDtpForOp != 0);
    CG::Region* body = buildEitherPartTestR(*this, CG::INTRINSIC_ISINF, uV, yV, mCgDtpForOp);
    ALG_REQUIRE(body != 0);
    return body;
}

}  // namespace ALG
