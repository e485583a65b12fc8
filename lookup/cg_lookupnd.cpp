// The frame of the n-D lookup lowerer: construction, the call accessor and the virtual
// operations that its lowering calls.
#include "lookup/cg_lookupnd.hpp"

#include "facade/checks.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Region.hpp"

namespace CG {

CGLookupndLower::~CGLookupndLower() = default;

// Filled by the n-D lookup work; until then the call stays as it is.
void CGLookupndLower::lower() {}

CallExpr* CGLookupndLower::lookupndLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return CallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

const char* CGLookupndLower::getUtilityFcnName() const { return selectUtilityFcnName(mUseAltUtilityFcnName); }

bool CGLookupndLower::mMustInline() { return false; }

bool CGLookupndLower::mNameForcesInline() { return false; }

void CGLookupndLower::mInitPrevIndex() {}

void CGLookupndLower::mMarkUtilFcn(Fcn* /*aFcn*/) {}

Region* CGLookupndLower::mFinalizeRegion(Var* /*aLoopVar*/, Region* aPreRegion, Region* aBodyRegion,
                                         ForEntryStmt* aLoopStmt)
{
    // With a loop statement a non-empty pre-region runs once before the loop; without one it
    // precedes the body.
    if (aPreRegion == nullptr || aPreRegion->isEmpty()) {
        return aBodyRegion;
    }
    if (aLoopStmt != nullptr) {
        insertRegionBeforeLoop(aLoopStmt, aPreRegion);
        return aBodyRegion;
    }
    aPreRegion->concatRegion(aBodyRegion);
    return aPreRegion;
}

}  // namespace CG
