// The lookup coder.
#include "math/cg_lookup.hpp"

#include "oztinterface/coderinterface.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Fcn.hpp"

namespace ALG {

// Builds the utility function's name out of the base name and the variant kept in the call's
// record, and decides through the constant specialisation of the call whether that function may be
// shared.
void LookupCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    ScalarMathCoder::buildUtilityFcnName(aName);
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(mLowerFcnCallExpr->calleeFcn());
    CG::AlgorithmFcnInfo* info = callee != nullptr ? callee->getAlgorithmInfo() : nullptr;
    if (info == nullptr) {
        return;
    }
    // A record with integer 4 and algorithm id 2 adds _D4_A2.
    aName.appendFormat("_D%d", static_cast<int>(info->getIntAfterIterations()));
    aName.appendFormat("_A%d", static_cast<int>(info->getAlgorithmId()));
}

bool LookupCoder::sharesUtilityFcn() { return !CoderInterface::isConstantSpecialised(mLowerFcnCallExpr); }

}  // namespace ALG
