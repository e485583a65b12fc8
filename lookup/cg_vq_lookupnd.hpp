// The design-verification n-D lookup lowerer (library 26 in the design-verification
// configuration).
#pragma once

#include <memory>
#include <vector>

#include "lookup/cg_lookupnd.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"

namespace CG {

class FcnBuilder;

// Lowers an n-D lookup as its base does and then, for suitable tables, wraps the result in a
// choice between an approximated or stub table (a call of the table lookup algorithm 33) and
// the exact lookup, guarded by boolean locals ("vqApproximateLookupTable",
// "vqStubBoundedLookupTable" or "vqStubLookupTable") that the design-verification tools set. A
// previous index is never used; only the even spacing format forces the inline form.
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
    // Adds the breakpoint inputs to a function builder.
    virtual void mAddBpInputs(FcnBuilder& aBuilder);
    // Does nothing.
    virtual void mEmptyHook();
    // Appends the breakpoint arguments at a running index.
    virtual void mAddBpArgs(std::vector<Expr*>& aArgs, uint32_t& aIndex);

private:
    // The inputs of one approximation call: per dimension the input element, per dimension the
    // constant breakpoints and their count (empty without a constant value), the table
    // constant, then room for the variant, the output's zero and (up to two dimensions) the
    // rounding flags; the output type and the record.
    struct Approximation {
        std::vector<Expr*> inputs;
        std::vector<Type*> inputTypes;
        Type* outputType = nullptr;
        std::unique_ptr<AlgorithmFcnInfo> record;
    };
    void makeApproximation(Var* aLoopVar);
    void releaseApproximation();
    // y[aLoopVar] = the table lookup call of the variant (0 stub, 1 approximated table).
    Region* approximationR(uint32_t aVariant, Var* aLoopVar);
    // The description's types allow an approximated or stub table.
    bool approximationMayApply() const;

    Approximation fApprox;
};

}  // namespace CG
