// Inlining of the calls that a predicate accepts, over the functions of module scopes.
#pragma once

#include <vector>

class CG_Ctx;

namespace CG {

class AbstractCallExpr;
class Fcn;
class Scope;

// Decides which calls the Inliner inlines and which inlined callees stay.
class InlineableFcnPredicate {
public:
    // The base accepts a call whose callee carries the must-inline flag (4) and not the
    // must-not-inline flag (8).
    virtual bool shouldInlineCall(AbstractCallExpr* aCall);
    // Whether an inlined callee that no function of the module scopes calls any more stays; the
    // base keeps every callee (utility functions may still be called from elsewhere).
    virtual bool shouldKeepFcn(Fcn* aFcn);
    virtual ~InlineableFcnPredicate();
};

// Runs once on every function the Inliner changed, after its last inlining.
class InlineableFcnFinalize {
public:
    // The base does nothing.
    virtual void finalizeFcn(Fcn* aFcn);
    virtual ~InlineableFcnFinalize();
};

// For every function symbol (with a graph) of the module scopes added, in symbol order, inlines
// (FcnInline, the callee copied) every call of a function with a graph that the predicate
// accepts, and again in the code that inlining brought in (at most 16 rounds per function;
// a call of the function itself is never inlined). Each changed function is compacted and
// finalised. Inlined callees that the predicate does not keep and that no function of the
// module scopes calls any more are destroyed. The predicate and finaliser are not owned; null
// ones behave as the bases.
class Inliner {
public:
    Inliner(CG_Ctx* aCtx, InlineableFcnPredicate* aPredicate, InlineableFcnFinalize* aFinalize, void* aAlias = nullptr);
    virtual ~Inliner();
    Inliner(const Inliner&) = delete;
    Inliner& operator=(const Inliner&) = delete;

    CG_Ctx* ctx() const { return fCtx; }
    void addModuleScope(Scope* aScope);
    // Returns the number of calls inlined.
    unsigned run();

private:
    CG_Ctx* fCtx;
    InlineableFcnPredicate* fPredicate;
    InlineableFcnFinalize* fFinalize;
    std::vector<Scope*> fScopes;
};

}  // namespace CG
