// The predicate-driven inliner.
#include "xform/Inliner.hpp"

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "support/CallGraph.hpp"
#include "xform/FcnInline.hpp"

namespace CG {

namespace {
// Gathers the functions of all added scopes, then inlines into each until a round changes nothing
// or this limit is reached. Callees are considered for destruction only after every function is
// done, so the search for remaining calls sees the final graphs.
constexpr int MAX_ROUNDS = 16;
}  // namespace

bool InlineableFcnPredicate::shouldInlineCall(AbstractCallExpr* aCall)
{
    Fcn* callee = aCall ? aCall->calleeFcn() : nullptr;
    // Must-not-inline wins when a callee carries both flags.
    return callee != nullptr && callee->testFlags(CG_Obj::FLAG_MUST_INLINE) && !callee->testFlags(CG_Obj::FLAG_MUST_NOT_INLINE);
}

bool InlineableFcnPredicate::shouldKeepFcn(Fcn* /*aFcn*/) { return true; }

InlineableFcnPredicate::~InlineableFcnPredicate() = default;

void InlineableFcnFinalize::finalizeFcn(Fcn* /*aFcn*/) {}

InlineableFcnFinalize::~InlineableFcnFinalize() = default;

Inliner::Inliner(CG_Ctx* aCtx, InlineableFcnPredicate* aPredicate, InlineableFcnFinalize* aFinalize, void* /*aAlias*/)
    : fCtx(aCtx), fPredicate(aPredicate), fFinalize(aFinalize)
{
}

Inliner::~Inliner() = default;

void Inliner::addModuleScope(Scope* aScope)
{
    if (aScope != nullptr) {
        fScopes.push_back(aScope);
    }
}

unsigned Inliner::run()
{
    // These take the place of null pointers and live as long as the run.
    InlineableFcnPredicate basePredicate;
    InlineableFcnFinalize baseFinalize;
    InlineableFcnPredicate& predicate = fPredicate ? *fPredicate : basePredicate;
    InlineableFcnFinalize& finalize = fFinalize ? *fFinalize : baseFinalize;
    unsigned inlined = 0;
    FcnSet inlinedCallees;
    // The list is fixed before any inlining. A function outside the added scopes can still be
    // inlined as a callee, but nothing is inlined into it.
    std::vector<Fcn*> functions;
    for (Scope* scope : fScopes) {
        for (Symbol* s : scope->symbols()) {
            if (Fcn* f = Fcn::cast(s)) {
                functions.push_back(f);
            }
        }
    }
    for (Fcn* f : functions) {
        if (f->cfg() == nullptr || f->isDestroyed()) {
            continue;
        }
        bool changedFcn = false;
        // There is no recursion test here. If g and h call each other and the predicate accepts
        // both, each round replaces one call by the other, and only the limit ends it.
        for (int round = 0; round < MAX_ROUNDS; ++round) {
            bool changed = false;
            for (AbstractCallExpr* call : CallGraph::callsIn(f)) {
                Fcn* callee = call->calleeFcn();
                if (callee == f || callee->cfg() == nullptr || callee->isDestroyed() || !call->isAttached() ||
                    !predicate.shouldInlineCall(call)) {
                    continue;
                }
                FcnInline inliner(f, call, true);
                if (inliner.do_inline_with_no_sanity_checking()) {
                    ++inlined;
                    inlinedCallees.insert(callee);
                    changed = changedFcn = true;
                }
            }
            if (!changed) {
                break;
            }
        }
        if (changedFcn) {
            // Compaction comes first, so the finaliser receives the compacted graph.
            f->cfg()->makeCompact();
            finalize.finalizeFcn(f);
        }
    }
    for (Fcn* callee : inlinedCallees) {
        // With the base predicate the loop ends here for every callee, and nothing is destroyed.
        if (callee->isDestroyed() || predicate.shouldKeepFcn(callee)) {
            continue;
        }
        bool stillCalled = false;
        for (Fcn* f : functions) {
            // Calls held by a function already destroyed do not keep a callee alive.
            if (f->isDestroyed()) {
                continue;
            }
            for (AbstractCallExpr* call : CallGraph::callsIn(f)) {
                // The callee's own body is searched too when it is in the list, so one that calls
                // itself stays.
                stillCalled |= call->calleeFcn() == callee;
            }
        }
        if (!stillCalled) {
            cg_fcn_destroy(callee);
        }
    }
    return inlined;
}

}  // namespace CG
