// The minimum and maximum coders.
#include "math/cg_minmax.hpp"

#include "math/remaindercoder.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

// Emits a minimum or maximum as one comparison in a common operation type, followed by an
// assignment of the chosen operand. configure settles mCgDtpForOp, which checkCall and
// buildSelectionR then read, so it has to run before them. buildSelectionR takes the direction of
// the comparison and the operand chosen when it holds as flags, which lets a derived coder get
// other NaN behaviour from the same code.
void MinMaxCoder::configure()
{
    ScalarMathCoder::configure();
    if (mCgDtpForOp != nullptr) {
        return;  // the record's operation type is never overridden
    }
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Type* a = callee->inputType(0);
    CG::Type* b = callee->inputType(1);
    mCgDtpForOp = RemainderCoder::typeHoldingBoth(typeFactory(), a, b);
    if (mCgDtpForOp == nullptr) {
        mCgDtpForOp = getCgDtpForOp(callee->outputType(0), getCgDtpForOp(a, b));
    }
}

bool MinMaxCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall() || !checkScalarOperands(&RemainderCoder::isRealNumber, "real numbers")) {
        return false;
    }
    if (!RemainderCoder::isRealNumber(mCgDtpForOp)) {
        return refuseCall(std::string("the operation type ") + mCgDtpForOp->name() + " is not a real number type");
    }
    return true;
}

CG::Region* MinMaxCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    bool isMin = CG::IntrinsicFcn::cast(mLowerFcnCallExpr->calleeFcn())->intrinsic() == CG::INTRINSIC_MIN;
    // For min(3, 5) the condition 3 <= 5 holds and a is taken. A NaN a fails the comparison and
    // leaves b.
    return buildSelectionR(aInputs, aOutputs, isMin, true);
}

CG::Region* MinMaxCoder::buildSelectionR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs, bool aLess,
                                         bool aFirstIsA)
{
    CG::Var* arVar = bodyInput(aInputs, 0);
    CG::Var* brVar = bodyInput(aInputs, 1);
    CG::Var* yV = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(!arVar->type()->containsComplexHigh() && !brVar->type()->containsComplexHigh(),
                     "!arVar->type()->containsComplexHigh() && !brVar->type()->containsComplexHigh()");
    if (yV == nullptr) {
        return basicBlockR();
    }
    CG::Type* t = mCgDtpForOp;
    // The two forms differ only for equal operands: the strict one takes the second, the other the
    // first. This shows in the sign when +0 meets -0.
    bool strict = isLower4BXVQ() && t->containsRealOrSingle();
    CG::Expr* a = reVar(arVar, t);
    CG::Expr* b = reVar(brVar, t);
    CG::Expr* c = aLess ? (strict ? lessThanE(a, b) : lessThanEqualE(a, b))
                        : (strict ? greaterThanE(a, b) : greaterThanEqualE(a, b));
    // Only b needs a test, because a NaN a already makes the comparison false and selects second.
    if (getSupportNonFinites() && brVar->type()->containsRealOrSingle()) {
        CG::Expr* isnanB = intrinsicCallE(CG::INTRINSIC_ISNAN, getBaseType(brVar->type()), boolT(), derefE(brVar));
        ALG_REQUIRE(isnanB != 0);
        c = logicalOrE(c, isnanB);
    }
    CG::Var* first = aFirstIsA ? arVar : brVar;
    CG::Var* second = aFirstIsA ? brVar : arVar;
    // The operand is cast from its own type straight to that of y; the operation type serves the
    // comparison alone.
    return ifR(c, basicBlockR(assignS(yV, castE(derefE(first), yV->type()))),
               basicBlockR(assignS(yV, castE(derefE(second), yV->type()))));
}

}  // namespace ALG
