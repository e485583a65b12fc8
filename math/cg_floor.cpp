// The floor coder.
#include "math/cg_floor.hpp"

#include "math/roundingtools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"

namespace ALG {

// Accepts and builds a floor body only under LOWER4PLC; in other configurations checkCall passes
// after the base check and buildBodyR returns null, so both configuration tests must agree. Under
// LOWER4PLC the operand must be a real floating-point scalar.
bool FloorCoder::checkCall()
{
    if (!ScalarMathCoder::checkCall()) {
        return false;
    }
    if (mLowering->getLowerConfig() != CoderServices::LOWER4PLC) {
        return true;  // builds nothing: the call stays for the target
    }
    CG::Type* u = mLowerFcnCallExpr->calleeFcn()->inputType(0);
    ALG_CHECK_OR_RETURN(!CG::MatrixType::isa(u), "!CG::MatrixType::isa(aInp.get(0)->type())", false);
    ALG_CHECK_OR_RETURN(isFloat(u) && !u->containsComplexHigh(),
                        "isFloat(aInp.get(0)->type()) && !aInp.get(0)->type()->containsComplexHigh()", false);
    if (!checkScalarOperands(&isNumberType, "numbers")) {
        return false;
    }
    // Asked before building, so that an expansion that would not end for this type becomes a
    // refusal with a text.
    if (!fixCeilFloorExpansionEnds(*this, u)) {
        return refuseCall(endlessExpansionText(u));
    }
    return true;
}

CG::Region* FloorCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    if (mLowering->getLowerConfig() != CoderServices::LOWER4PLC) {
        return nullptr;
    }
    return buildCeilOrFloorBodyR(*this, aInputs, aOutputs, false);
}

}  // namespace ALG
