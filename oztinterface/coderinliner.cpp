// Kernel inlining in the Common Scope and in the module scope.
#include "oztinterface/coderinliner.hpp"

#include "construct/PropagateSizes.hpp"
#include "facade/codertools.hpp"
#include "lowering/idcontainers.hpp"
#include "oztinterface/coderinterface.hpp"
#include "oztinterface/poolobject.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Tags.hpp"
#include "qxir/TypeChecker.hpp"
#include "support/CallGraph.hpp"
#include "support/ScopeTools.hpp"

namespace ALG {


AlgOztFunctionInlining::AlgOztFunctionInlining(CG::CallGraph& aCallGraph, MemPool* aPool, CG::Scope* aScope)
    : CG::FunctionInlining(aCallGraph, aPool), fScope(aScope)
{
}

AlgOztFunctionInlining::~AlgOztFunctionInlining() = default;

bool AlgOztFunctionInlining::hasObjFlag16(CG::Fcn* aFcn) { return aFcn->testFlags(CG_Obj::FLAG_16); }

bool AlgOztFunctionInlining::mustNotInline(CG::Fcn* aFcn) { return aFcn->testFlags(CG_Obj::FLAG_MUST_NOT_INLINE); }

bool AlgOztFunctionInlining::mustInline(CG::Fcn* aFcn) { return aFcn->testFlags(CG_Obj::FLAG_MUST_INLINE); }

bool CoderPredicate::shouldInlineCall(CG::AbstractCallExpr* aCall)
{
    CG::Fcn* impl = aCall->calleeFcn() != nullptr ? fInterface->getImplFcn(aCall->calleeFcn()) : nullptr;
    if (impl == nullptr) {
        return false;
    }
    if (CoderTools::isLoweredByCore(impl) || !CoderTools::isLoweredByOZT(impl) || !CoderTools::getGenerateInlinedCode(impl)) {
        return false;
    }
    return !CoderTools::isElementwiseCall(aCall);
}

CoderPredicate::~CoderPredicate() = default;

void CoderFinalize::finalizeFcn(CG::Fcn*) {}

CoderFinalize::~CoderFinalize() = default;

}  // namespace ALG

CoderTransformInline::CoderTransformInline(CG::Scope* aScope, RecordMap* aRecords)
    : fScope(aScope), fRecords(aRecords), fPool(cg_pool_create_(aScope->ctx()))
{
}

CoderTransformInline::~CoderTransformInline() { cg_pool_destroy(fPool); }

void CoderTransformInline::run()
{
    CG::CallGraph callGraph(fScope);
    markMustInlineCallees(callGraph.getStartFcns());
    ALG::AlgOztFunctionInlining inlining(callGraph, fPool, fScope);
    inlining.transform(true, 1000000000, 1000000000, 1000000000, false, true);
}

void CoderTransformInline::markMustInlineCallees(CG::FcnSet& aStarts)
{
    // Pre-order over the scope tree: a scope's functions in symbol order before its children's.
    for (CG::Fcn* f : CG::functionsInScopeTree(fScope)) {
        if (!f->isExportedComplete()) {
            continue;
        }
        aStarts.insert(f);
        // A reset function, or the kernel of a failed compilation, may have no graph.
        if (f->cfg() == nullptr) {
            continue;
        }
        for (CG::AbstractCallExpr* call : CG::CallGraph::callsIn(f)) {
            if (isImplementationCall(call, f)) {
                call->calleeFcn()->setFlags(CG_Obj::FLAG_MUST_INLINE);
            }
        }
    }
}

bool CoderTransformInline::isImplementationCall(CG::AbstractCallExpr* aCall, CG::Fcn* aFcn)
{
    for (auto it = fRecords->begin(); !it.atEnd(); it.advance()) {
        CoderFcnInfo* record = it.value();
        if (record->mOutputFcn != aFcn) {
            continue;
        }
        // A callee that is not a named function is no implementation.
        CG::Fcn* callee = aCall->calleeFcn();
        return callee != nullptr && callee->name() != nullptr && record->mImplName == callee->name();
    }
    return false;
}

CoderInliner::CoderInliner(CoderInterface* aInterface)
    : fInterface(aInterface), fScope(aInterface != nullptr ? aInterface->getScope() : nullptr), fPool(nullptr)
{
    CG_ASSERT(fInterface != 0);
    if (fScope == nullptr) {
        return;
    }
    fPool = cg_pool_create_(fScope->ctx());
    fPredicate = ALG::makeInPool<ALG::CoderPredicate>(fPool, fInterface);
    fFinalizer = ALG::makeInPool<ALG::CoderFinalize>(fPool);
    fInliner = ALG::makeInPool<CG::Inliner>(fPool, fScope->ctx(), fPredicate, fFinalizer, nullptr);
}

CoderInliner::~CoderInliner()
{
    if (fPool == nullptr) {
        return;
    }
    // The inliner goes first: it holds the predicate and the finaliser.
    ALG::destroyInPool(fPool, fInliner);
    ALG::destroyInPool(fPool, fPredicate);
    ALG::destroyInPool(fPool, fFinalizer);
    cg_pool_destroy(fPool);
}

void CoderInliner::run()
{
    if (fScope == nullptr) {
        return;
    }
    bool changed = false;
    for (CG::SymbolIterator it(fScope); it.hasCurrent(); it.next()) {
        if (CG::Fcn* f = CG::Fcn::cast(it.current())) {
            changed |= replaceCallees(f);
        }
    }
    if (changed) {
        fInliner->addModuleScope(fScope);
        fInliner->run();
    }
}

bool CoderInliner::replaceCallees(CG::Fcn* aFcn)
{
    KMZCG::PropagateSizes propagateSizes(aFcn, 1, nullptr, 0);
    if (aFcn->cfg() == nullptr) {
        return false;
    }
    CG::CoreDomainTypeChecker typeChecker(aFcn->ctx());
    CG::NodeFactory nodeFactory(aFcn->cfg(), &typeChecker);
    bool needInline = false;
    for (CG::AbstractCallExpr* aCallExpr : CG::CallGraph::callsIn(aFcn)) {
        CG::Fcn* calleeFcn = aCallExpr->calleeFcn();
        CG::Fcn* aReplacementFcn = fInterface->getReplacementFcnForCall(aCallExpr);
        if (aReplacementFcn == nullptr || !ALG::CoderTools::isLoweredByOZT(calleeFcn) ||
            (ALG::CoderTools::hasTflImpl(calleeFcn) && !CG::IntrinsicFcn::isa(aReplacementFcn))) {
            continue;
        }
        if (aReplacementFcn->numInputs() != aCallExpr->numInputs()) {
            CG_ASSERT(aReplacementFcn->numInputs() == aCallExpr->numInputs());
            continue;
        }
        if (ALG::CoderTools::isLoweredByCore(calleeFcn)) {
            CG::IntrinsicFcn* realised = CG::IntrinsicFcn::cast(aReplacementFcn);
            CG_ASSERT_TEXT(realised != nullptr && realised->isRealizedInIR(),
                           "!CoderTools::isLoweredByCore(calleeFcn) || (CG::IntrinsicFcn::isa(aReplacementFcn) && "
                           "cg_cast<CG::IntrinsicFcn>(aReplacementFcn)->isRealizedInIR())");
        }
        if (ALG::CoderTools::getGenerateInlinedCode(calleeFcn)) {
            if (ALG::CoderTools::isElementwiseCall(aCallExpr)) {
                ALG::CoderTools::setScalarKernel(aReplacementFcn);
            } else if (ALG::CoderTools::hasTflImpl(calleeFcn)) {
                CG_ASSERT(CG::IntrinsicFcn::isa(aReplacementFcn));
            } else {
                needInline = true;
            }
        }
        CG::Expr* callee = nodeFactory.constExpr(aReplacementFcn);
        callee->setTag(CG::deriveTag(aCallExpr));
        aCallExpr->setCallee(callee);
        KMZCG::KMZCGType type(aCallExpr->type());
        propagateSizes.propNode(aCallExpr, type);
        type.reset();
    }
    return needInline;
}
