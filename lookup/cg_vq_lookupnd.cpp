// The frame of the design-verification n-D lookup lowerer.
#include "lookup/cg_vq_lookupnd.hpp"

namespace CG {

CGVQLookupndLower::~CGVQLookupndLower() = default;

const char* CGVQLookupndLower::getUtilityFcnName() const { return AlgorithmLoweringFacade::getUtilityFcnName(); }

bool CGVQLookupndLower::mMustInline() { return CGLookupndLower::mMustInline(); }

bool CGVQLookupndLower::mNameForcesInline() { return false; }

void CGVQLookupndLower::mInitPrevIndex() {}

void CGVQLookupndLower::mMarkUtilFcn(Fcn* /*aFcn*/) {}

Region* CGVQLookupndLower::mFinalizeRegion(Var* aLoopVar, Region* aPreRegion, Region* aBodyRegion,
                                           ForEntryStmt* aLoopStmt)
{
    return CGLookupndLower::mFinalizeRegion(aLoopVar, aPreRegion, aBodyRegion, aLoopStmt);
}

void CGVQLookupndLower::mAddBpInputs(FcnBuilder& /*aBuilder*/) {}

void CGVQLookupndLower::mEmptyHook() {}

void CGVQLookupndLower::mAddBpArgs(std::vector<Expr*>& /*aArgs*/, uint32_t& /*aIndex*/) {}

}  // namespace CG
