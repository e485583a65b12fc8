// The design-verification n-D lookup lowerer (library 26 in the design-verification
// configuration).
#pragma once

#include "lookup/cg_lookupnd.hpp"

namespace CG {

class FcnBuilder;

// Lowers an n-D lookup as its base does and then, for suitable tables, wraps the result in a
// choice between an approximated or stub table (a call of the table lookup algorithm 33) and
// the exact lookup. The replaced operations are the seams of the design-verification work
// that fills them; until then they answer as the base does and lower() leaves the call as it is
// (the dispatcher's row is off).
class CGVQLookupndLower : public CGLookupndLower {
public:
    using CGLookupndLower::CGLookupndLower;
    ~CGVQLookupndLower() override;

    const char* getUtilityFcnName() const override;
    bool mMustInline() override;
    bool mNameForcesInline() override;
    void mInitPrevIndex() override;
    void mMarkUtilFcn(Fcn* aFcn) override;
    Region* mFinalizeRegion(Var* aLoopVar, Region* aPreRegion, Region* aBodyRegion, ForEntryStmt* aLoopStmt) override;
    // Adds the breakpoint inputs to a function builder; does nothing until filled.
    virtual void mAddBpInputs(FcnBuilder& aBuilder);
    // Does nothing.
    virtual void mEmptyHook();
    // Appends the breakpoint arguments at a running index; does nothing until filled.
    virtual void mAddBpArgs(std::vector<Expr*>& aArgs, uint32_t& aIndex);
};

}  // namespace CG
