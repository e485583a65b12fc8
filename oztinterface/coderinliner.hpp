// Kernel inlining: inside the Common Scope the compiled implementations go into the kernels
// that call them; in the module scope the calls of scripted algorithms are redirected to the
// utility functions that carry their compiled bodies and inlined where inline code is asked for.
#pragma once

#include "xform/FunctionInlining.hpp"
#include "xform/Inliner.hpp"

class CoderFcnInfo;
class CoderInterface;
struct MemPool;

namespace CG {
class AbstractCallExpr;
class CallGraph;
class Fcn;
class FcnSet;
class Scope;
template <class K, class V>
class IdMap;
}  // namespace CG

namespace ALG {

// The call-graph inliner of the Common Scope: must inline is object flag 4, must not inline
// object flag 8.
class AlgOztFunctionInlining : public CG::FunctionInlining {
public:
    AlgOztFunctionInlining(CG::CallGraph& aCallGraph, MemPool* aPool, CG::Scope* aScope);
    ~AlgOztFunctionInlining() override;
    bool hasObjFlag16(CG::Fcn* aFcn) override;
    bool mustNotInline(CG::Fcn* aFcn) override;
    bool mustInline(CG::Fcn* aFcn) override;
    // The Common Scope it inlines in.
    CG::Scope* scope() const { return fScope; }

private:
    CG::Scope* fScope;
};

// Accepts the calls of utility functions whose scripted algorithm asks for inline code, unless
// the call is element-wise.
class CoderPredicate : public CG::InlineableFcnPredicate {
public:
    explicit CoderPredicate(CoderInterface* aInterface) : fInterface(aInterface) {}
    bool shouldInlineCall(CG::AbstractCallExpr* aCall) override;
    ~CoderPredicate() override;

private:
    CoderInterface* fInterface;
};

// Does nothing to an inlined-into function.
class CoderFinalize : public CG::InlineableFcnFinalize {
public:
    void finalizeFcn(CG::Fcn* aFcn) override;
    ~CoderFinalize() override;
};

}  // namespace ALG

// Puts the compiled implementations into the kernels of the Common Scope.
class CoderTransformInline {
public:
    using RecordMap = CG::IdMap<CG::AbstractCallExpr*, CoderFcnInfo*>;

    CoderTransformInline(CG::Scope* aScope, RecordMap* aRecords);
    ~CoderTransformInline();
    CoderTransformInline(const CoderTransformInline&) = delete;
    CoderTransformInline& operator=(const CoderTransformInline&) = delete;

    void run();
    // Adds every exported-complete function of the scope tree (kernels and reset functions) to
    // the start set and marks must-inline the implementation functions their graphs call.
    void markMustInlineCallees(CG::FcnSet& aStarts);
    // The call is a kernel's call of its implementation: a function named as the file of the
    // first record whose kernel is aFcn.
    bool isImplementationCall(CG::AbstractCallExpr* aCall, CG::Fcn* aFcn);

private:
    CG::Scope* fScope;
    RecordMap* fRecords;
    MemPool* fPool;
};

// Redirects the module's calls of scripted algorithms and inlines those that ask for it.
class CoderInliner {
public:
    explicit CoderInliner(CoderInterface* aInterface);
    ~CoderInliner();
    CoderInliner(const CoderInliner&) = delete;
    CoderInliner& operator=(const CoderInliner&) = delete;

    void run();
    // Redirects the calls of the function's graph; true when one of them is to be inlined.
    bool replaceCallees(CG::Fcn* aFcn);

private:
    CoderInterface* fInterface;
    CG::Scope* fScope;
    MemPool* fPool;
    CG::Inliner* fInliner = nullptr;
    ALG::CoderPredicate* fPredicate = nullptr;
    ALG::CoderFinalize* fFinalizer = nullptr;
};
