// The frame of the interpolation lowerers: construction and the entry sequence.
#include "lookup/cg_interp.hpp"

#include "facade/checks.hpp"
#include "qxir/Expr.hpp"

namespace CG {

CGInterpndLower::CGInterpndLower(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope, const char* aPrefix,
                                 CG_Prop* aNameMap, AbstractCallExpr* aCallExpr, const MathModes* aMathModes,
                                 SCM::SharedUtilityInterface* aSharedUtilities)
    : CGLookupLower(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aCallExpr, aMathModes, aSharedUtilities),
      fNamingMathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false)
{
}

CGInterpndLower::~CGInterpndLower() = default;

void CGInterpndLower::lower()
{
    if (mInitFromCallExpr()) {
        mLowerCall();
    }
}

CallExpr* CGInterpndLower::interpndLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return CallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

// Filled by the interpolation work; until then the call is not read.
bool CGInterpndLower::mInitFromCallExpr() { return false; }
bool CGInterpndLower::mLowerCall() { return false; }

void CGInterpndLower::mMarkUtilFcn(Fcn* /*aFcn*/, uint32_t /*aDims*/) {}

CGVQInterpndLower::~CGVQInterpndLower() = default;

void CGVQInterpndLower::mMarkUtilFcn(Fcn* /*aFcn*/, uint32_t /*aDims*/) {}

}  // namespace CG
