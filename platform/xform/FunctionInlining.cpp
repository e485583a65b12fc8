// The call-graph inliner.
#include "xform/FunctionInlining.hpp"

#include <vector>

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "support/CallGraph.hpp"
#include "xform/FcnInline.hpp"

namespace CG {

namespace {

// Inlines into the functions reached from the start set, finishing one caller before the next.
// Each round lists the caller's calls anew, drops the ineligible ones, decides which of the rest
// are wanted and hands those to FcnInline. A round that inlines nothing ends the work on that
// caller, and this limit ends it otherwise. The call graph is rebuilt once, after the last caller.
constexpr int MAX_ROUNDS = 64;

long statementCount(Fcn* aFcn) { return aFcn->cfg() ? static_cast<long>(aFcn->cfg()->statementsInOrder().size()) : 0; }

long callSites(const CallGraph& aGraph, const Fcn* aCallee)
{
    // Counts over the whole graph, not just the reached functions: one call in a reached function
    // and one in an unreached function make 2.
    long n = 0;
    for (Fcn* f : aGraph.functions()) {
        for (AbstractCallExpr* call : CallGraph::callsIn(f)) {
            n += call->calleeFcn() == aCallee ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

FunctionInlining::FunctionInlining(CallGraph& aCallGraph, MemPool* aPool) : fCallGraph(aCallGraph), fPool(aPool) {}

FunctionInlining::~FunctionInlining() = default;

bool FunctionInlining::hasObjFlag16(Fcn* aFcn) { return aFcn != nullptr && aFcn->testFlags(CG_Obj::FLAG_16); }

bool FunctionInlining::mustNotInline(Fcn* aFcn) { return aFcn != nullptr && aFcn->testFlags(CG_Obj::FLAG_MUST_NOT_INLINE); }

bool FunctionInlining::mustInline(Fcn* aFcn) { return aFcn != nullptr && aFcn->testFlags(CG_Obj::FLAG_MUST_INLINE); }

bool FunctionInlining::shouldConsiderForInlining(Fcn* /*aCaller*/, AbstractCallExpr* aCall)
{
    // When a calls b and b calls a, calls of either are refused.
    return aCall != nullptr && !fCallGraph.isRecursive(aCall->calleeFcn());
}

unsigned FunctionInlining::transform(bool aMandatoryOnly, int aMaxCalleeSize, int aMaxCallerSize, int aBudget,
                                     bool aInlineSingleCallSites, bool aCompact)
{
    unsigned inlined = 0;
    // Runs across all callers, and must-inline callees add to it too, so they use up budget that
    // optional ones could have had.
    long added = 0;
    FcnSet reached = fCallGraph.reachableFromStarts();
    for (Fcn* caller : reached) {
        if (caller->cfg() == nullptr || caller->isDestroyed() || hasObjFlag16(caller)) {
            continue;
        }
        bool changedCaller = false;
        for (int round = 0; round < MAX_ROUNDS; ++round) {
            bool changed = false;
            // Calls that inlining brings in wait for the next round. For a chain a, b, c, the
            // first round puts b into a, the second puts in c, and the third finds nothing and
            // stops.
            for (AbstractCallExpr* call : CallGraph::callsIn(caller)) {
                Fcn* callee = call->calleeFcn();
                if (callee == nullptr || callee == caller || callee->cfg() == nullptr || callee->isDestroyed() ||
                    mustNotInline(callee) || hasObjFlag16(callee) || !shouldConsiderForInlining(caller, call)) {
                    continue;
                }
                bool wanted = mustInline(callee);
                if (!wanted && !aMandatoryOnly) {
                    // Measured for each call, since the callee may have grown as a caller earlier
                    // in the walk.
                    long size = statementCount(callee);
                    // With a caller limit of 100, a caller of 95 statements refuses a callee of
                    // 10. The single-call-site rule stands apart from all three limits and can
                    // accept it anyway.
                    wanted = (size <= aMaxCalleeSize && statementCount(caller) + size <= aMaxCallerSize &&
                              added + size <= aBudget) ||
                             (aInlineSingleCallSites && callSites(fCallGraph, callee) == 1);
                }
                if (!wanted || !call->isAttached()) {
                    continue;
                }
                long size = statementCount(callee);
                FcnInline inliner(caller, call, true);
                if (inliner.do_inline_with_no_sanity_checking()) {
                    ++inlined;
                    added += size;
                    changed = changedCaller = true;
                }
            }
            if (!changed) {
                break;
            }
        }
        if (changedCaller && aCompact) {
            caller->cfg()->makeCompact();
        }
    }
    // The start set is saved before the rebuild and restored from the copy.
    std::vector<Fcn*> starts(fCallGraph.getStartFcns().begin(), fCallGraph.getStartFcns().end());
    fCallGraph.rebuild();
    for (Fcn* f : starts) {
        if (!f->isDestroyed()) {
            fCallGraph.getStartFcns().insert(f);
        }
    }
    return inlined;
}

}  // namespace CG
