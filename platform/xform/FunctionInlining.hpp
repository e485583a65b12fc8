// Inlining through a call graph: the calls whose callee must be inlined disappear into their
// callers, starting from the call graph's start functions.
#pragma once

struct MemPool;

namespace CG {

class AbstractCallExpr;
class CallGraph;
class Fcn;

// Walks the functions that the start set of a call graph reaches and inlines (FcnInline, the
// callee copied) every call that the virtual operations accept, again in the code that
// inlining brought in, until none is left (at most 64 rounds per function, so a chain deeper
// than that stops there). A callee is inlined when it has a graph, is not the caller, is
// neither must-not-inline nor flag-16, shouldConsiderForInlining accepts the call, and it is
// must-inline or (outside the mandatory mode) fits the size budgets. The callees stay; the call
// graph is rebuilt at the end with the start set it had, plus any start still alive.
class FunctionInlining {
public:
    FunctionInlining(CallGraph& aCallGraph, MemPool* aPool);
    virtual ~FunctionInlining();
    FunctionInlining(const FunctionInlining&) = delete;
    FunctionInlining& operator=(const FunctionInlining&) = delete;

    // Functions that carry object flag 16 take no part: neither inlined nor inlined into.
    virtual bool hasObjFlag16(Fcn* aFcn);
    // Object flag 8.
    virtual bool mustNotInline(Fcn* aFcn);
    // Object flag 4.
    virtual bool mustInline(Fcn* aFcn);
    // The base refuses callees that lie on a cycle of calls (inlining them would not end).
    virtual bool shouldConsiderForInlining(Fcn* aCaller, AbstractCallExpr* aCall);

    // aMandatoryOnly: only must-inline callees. Otherwise a callee is also inlined when it has
    // at most aMaxCalleeSize statements, the caller stays within aMaxCallerSize statements and
    // all inlining adds at most aBudget statements, or (aInlineSingleCallSites) when the callee
    // has one call in the whole tree. aCompact: compact every changed graph. Returns the number
    // of calls inlined.
    unsigned transform(bool aMandatoryOnly, int aMaxCalleeSize, int aMaxCallerSize, int aBudget,
                       bool aInlineSingleCallSites, bool aCompact);

    CallGraph& callGraph() const { return fCallGraph; }
    MemPool* pool() const { return fPool; }

private:
    CallGraph& fCallGraph;
    MemPool* fPool;
};

}  // namespace CG
