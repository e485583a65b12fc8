// The frame of the interpolation lowerers: construction and the entry sequence.
#include "lookup/cg_interp.hpp"

#include "facade/checks.hpp"
#include "qxir/Expr.hpp"

namespace CG {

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
