// The modulus coder.
#include "math/cg_mod.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

CG::Region* ModCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (bodyOutput(aOutputs) == nullptr) {
        return basicBlockR();
    }
    if (mCgDtpForOp->containsRealOrSingle()) {
        return buildFloatBodyR(aInputs, aOutputs);
    }
    return buildFixptBodyR(aInputs, aOutputs);
}

// u2 == 0 gives u1; q = u1 / u2; an integral divisor gives u1 - floor(q) u2, another one
// (q - floor(q)) u2 or 0 for a quotient within eps of an integer; with non-finite support a
// non-finite operand gives NaN.
CG::Region* ModCoder::buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u1V = bodyInput(aInputs, 0);
    CG::Var* u2V = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(!u1V->type()->containsComplexHigh() && !u2V->type()->containsComplexHigh(),
                     "!u1V->type()->containsComplexHigh() && !u2V->type()->containsComplexHigh()");
    ALG_REQUIRE(mCgDtpForOp->containsRealOrSingle());
    CG::Type* t = mCgDtpForOp;
    auto u1 = [&] { return reVar(u1V, t); };
    auto u2 = [&] { return reVar(u2V, t); };
    CG::Region* body = floatQuotientBodyR(u1V, u2V, yV, t, CG::INTRINSIC_FLOOR, "floorTr != 0");
    if (body == nullptr) {
        return nullptr;
    }
    CG::Expr* zeroDivisor = equalE(u2(), numericConstE(t, 0));
    CG::Region* dividend = basicBlockR(assignY(yV, u1()));
    if (!getSupportNonFinites()) {
        return ifR(zeroDivisor, dividend, body);
    }
    CG::Expr* isFiniteAr = isFiniteE(u1(), t);
    ALG_REQUIRE(isFiniteAr != 0);
    CG::Expr* isFiniteBr = isFiniteE(u2(), t);
    ALG_REQUIRE(isFiniteBr != 0);
    CG::Expr* nan = getNonFiniteE(CG::INTRINSIC_GET_NAN, CG::TypeTools::scalarBase(yV->type()));
    ALG_REQUIRE(nan != 0);
    return ifR(zeroDivisor, logicalNotE(logicalAndE(isFiniteAr, isFiniteBr)), dividend,
               basicBlockR(assignS(yV, nan)), body);
}

// A zero divisor gives u1; otherwise the exact remainder of the floor quotient, whatever
// rounding the call asks for.
CG::Region* ModCoder::buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::Var* u1V = bodyInput(aInputs, 0);
    CG::Var* u2V = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE(!mCgDtpForOp->containsRealOrSingle());
    ALG_REQUIRE_TEXT(!u1V->type()->containsComplexHigh() && !u2V->type()->containsComplexHigh(),
                     "!u1V->type()->containsComplexHigh() && !u2V->type()->containsComplexHigh()");
    CG::Type* t = mCgDtpForOp;
    CG::Expr* remainder = nullptr;
    if (CG::FixptType::cast(t)->isSigned()) {
        remainder = signedRemainderE(reVar(u1V, t), reVar(u2V, t), FXP_ROUND_FLOOR, nullptr);
        ALG_REQUIRE(remainder != 0);
    } else {
        remainder = moduloE(reVar(u1V, t), reVar(u2V, t), t);
    }
    return ifR(equalE(reVar(u2V, t), numericConstE(t, 0)), basicBlockR(assignY(yV, reVar(u1V, t))),
               basicBlockR(assignY(yV, remainder)));
}

}  // namespace ALG
