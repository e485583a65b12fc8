// The isnan coder.
#include "math/cg_isnan.hpp"

#include "math/nonfinitetools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// Lowers isnan to a comparison of the value with itself, or to a constant false. buildBodyR stores
// the operation type in mCgDtpForOp and then picks the real or the complex builder. Both builders
// require that member, so it has to be set before either is called. The complex builder emits
// isnan tests of the parts instead of comparing them itself.
bool IsNaNCoder::checkCall()
{
    return ScalarMathCoder::checkCall() && checkScalarOperands(&isNumberOrBooleanType, "numbers and booleans");
}

CG::Region* IsNaNCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    if (bodyOutput(aOutputs) == nullptr) {
        return basicBlockR();
    }
    mCgDtpForOp = nonFiniteOperationType(*this, uV->type());
    return isComplex(uV) ? buildComplexBodyR(aInputs, aOutputs) : buildRealBodyR(aInputs, aOutputs);
}

// NaN is the one value that differs from itself.
CG::Region* IsNaNCoder::buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!isComplex(uV));
    ALG_REQUIRE(mCgDtpForOp != 0);
    if (isFloatType(mCgDtpForOp) && nonFiniteTestsSupported(*this)) {
        // For u = NaN the comparison gives true, for 1.0 or an infinity false. Both operands must
        // stay reads of the same variable.
        CG::Expr* isNaN = notEqualE(reVar(uV, mCgDtpForOp), reVar(uV, mCgDtpForOp));
        return basicBlockR(assignS(yV, castE(isNaN, yV->type())));
    }
    // Without a floating type or support for the tests the answer is known here, and the folding
    // is reported before the constant is assigned.
    notifyFoldedTest(mLowerFcnCallExpr, "isNaN");
    return basicBlockR(assignS(yV, castE(boolE(false), yV->type())));
}

// Either part is NaN; the two real tests are lowered in the next iteration.
CG::Region* IsNaNCoder::buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* uV = bodyInput(aInputs);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(isComplex(uV));
    ALG_REQUIRE(mCgDtpForOp != 0);
    CG::Region* body = buildEitherPartTestR(*this, CG::INTRINSIC_ISNAN, uV, yV, mCgDtpForOp);
    ALG_REQUIRE(body != 0);
    return body;
}

}  // namespace ALG
