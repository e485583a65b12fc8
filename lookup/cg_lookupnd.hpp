// The n-D lookup lowerer (library 26) for calls that the target library does not replace.
#pragma once

#include <cstdint>

#include "lookup/cg_lookup.hpp"

namespace CG {

class CallExpr;
class ForEntryStmt;

// Lowers an n-D lookup call into one prelookup call per dimension and one interpolation call,
// inline or inside a shared utility function named by the n-D lookup naming (long and
// bit-packed short names).
//
// lower() is the whole lowering and the seam of the n-D lookup work that fills it: reading the
// call (with mInitPrevIndex, the naming and the inline decision of mMustInline and
// mNameForcesInline), the inline or the utility form (mMarkUtilFcn on a new function), and
// finishing with mFinalizeRegion and mergeOutputCopy. The virtual operations below are those
// the design-verification variant replaces; until the work fills them, lower() leaves the call
// as it is (the dispatcher's row is off).
class CGLookupndLower : public CGLookupLower {
public:
    using CGLookupLower::CGLookupLower;
    ~CGLookupndLower() override;

    void lower();

    // The call being lowered (reported when it is not a CallExpr).
    CallExpr* lookupndLowerFcnCallExpr() const;

    // The name in use: selectUtilityFcnName of mUseAltUtilityFcnName.
    const char* getUtilityFcnName() const override;
    // The call must be inlined (per-dimension scalar flags).
    virtual bool mMustInline();
    // The name leaves no choice but the inline form.
    virtual bool mNameForcesInline();
    // Reads whether and how the previous index is used.
    virtual void mInitPrevIndex();
    // Marks a new utility function (object flag 128 for fewer than three dimensions).
    virtual void mMarkUtilFcn(Fcn* aFcn);
    // Joins the region computed before the scalarisation loop and the body region.
    virtual Region* mFinalizeRegion(Var* aLoopVar, Region* aPreRegion, Region* aBodyRegion, ForEntryStmt* aLoopStmt);

    const MathModes& getNamingMathModes() const { return fNamingMathModes; }
    const fxpDataTypeProp& getFxpDtpU(uint32_t aDim) const { return fFxpDtpUs[aDim]; }
    const fxpDataTypeProp& getFxpDtpBp(uint32_t aDim) const { return fFxpDtpBps[aDim]; }

protected:
    // Per dimension: the descriptions of u_i and of its breakpoints.
    fxpDataTypeProp fFxpDtpUs[MAX_NUM_TABLE_DIMS];
    fxpDataTypeProp fFxpDtpBps[MAX_NUM_TABLE_DIMS];
    fxpDataTypeProp fFxpDtpFraction;
    fxpDataTypeProp fFxpDtpMaxIndex;
    fxpDataTypeProp fFxpDtpDimSize;
    fxpDataTypeProp fFxpDtpIndex;
    fxpDataTypeProp fFxpDtpPrevIndex;
    fxpDataTypeProp fFxpDtpOutput;
    fxpDataTypeProp fFxpDtpTable;
    // The modes the names and comments are built from (overflow 0, rounding 3 until read).
    MathModes fNamingMathModes{OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false};
};

}  // namespace CG
