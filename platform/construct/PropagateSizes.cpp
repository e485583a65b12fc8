// Type settlement of new nodes, and the process-wide record of its uses.
#include "construct/PropagateSizes.hpp"

#include <mutex>
#include <vector>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/TypeFactory.hpp"

namespace KMZCG {

namespace {

// The record is a function-local static, so it is built on first use and needs no start-up order
// between source files. Callers that change it hold countsMutex().
PropagateSizes::Counts& mutableCounts()
{
    static PropagateSizes::Counts counts;
    return counts;
}

std::mutex& countsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The type a call has when it was built without one; null when it cannot be told.
CG::Type* callResultType(const CG::AbstractCallExpr* aCall)
{
    // A call whose callee is not a function has no signature to read, so the answer is null and
    // settle leaves the call untyped.
    CG::Fcn* callee = aCall->calleeFcn();
    if (callee == nullptr) {
        return nullptr;
    }
    CG::TypeFactory& types = callee->ctx()->types();
    // The multi-output test comes first: such a call is void even when its callee has, say, two
    // outputs. For a single-output call, only a callee without outputs gives void.
    if (aCall->op() == CG::OP_MULTI_CALL || callee->numOutputs() == 0) {
        return types.voidType();
    }
    return callee->outputType(0);
}

}  // namespace

unsigned long PropagateSizes::Counts::applyCalls(int aForcedMode) const
{
    // find rather than operator[] keeps a query from adding an entry for a mode that was never
    // applied.
    auto it = mApplyCallsByMode.find(aForcedMode);
    return it == mApplyCallsByMode.end() ? 0 : it->second;
}

unsigned long PropagateSizes::Counts::totalApplyCalls() const
{
    unsigned long total = 0;
    for (const auto& entry : mApplyCallsByMode) {
        total += entry.second;
    }
    return total;
}

const PropagateSizes::Counts& PropagateSizes::counts() { return mutableCounts(); }

void PropagateSizes::resetCounts()
{
    std::lock_guard<std::mutex> lock(countsMutex());
    mutableCounts() = Counts();
}

PropagateSizes::PropagateSizes(CG::Fcn* aFcn, int aForcedMode, void* aExtra, int aExtra2)
    : fFcn(aFcn), fForcedMode(aForcedMode), fExtra(aExtra), fExtra2(aExtra2)
{
}

void PropagateSizes::settle(CG::Expr* aNode, CG::Type* aType)
{
    if (aNode == nullptr) {
        return;
    }
    // An explicit type wins over everything else: it replaces a type the node already has, and the
    // node need not be a call.
    if (aType != nullptr) {
        aNode->setType(aType);
        return;
    }
    CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(aNode);
    // Calls that already have a type are skipped, so settling the same node twice changes nothing.
    if (call != nullptr && call->type() == nullptr) {
        call->setType(callResultType(call));
    }
}

void PropagateSizes::propNode(CG::Expr* aNode)
{
    {
        // The inner block releases the mutex before settle touches the IR.
        std::lock_guard<std::mutex> lock(countsMutex());
        ++mutableCounts().mPropNodeCalls;
    }
    settle(aNode, nullptr);
}

void PropagateSizes::propNode(CG::Expr* aNode, const KMZCGType& aType)
{
    {
        std::lock_guard<std::mutex> lock(countsMutex());
        ++mutableCounts().mPropNodeCalls;
    }
    settle(aNode, aType.type());
}

void PropagateSizes::apply()
{
    {
        // Counted before the graph is looked at, so an apply() on a function without a graph, or
        // on no function, still shows up in the record.
        std::lock_guard<std::mutex> lock(countsMutex());
        ++mutableCounts().mApplyCallsByMode[fForcedMode];
    }
    CG::Cfg* cfg = fFcn ? fFcn->cfg() : nullptr;
    if (cfg == nullptr) {
        return;
    }
    // The statements in the graph and their expressions: no node list is built for this (a
    // new function's list is built when a walk first needs it).
    std::vector<CG::Expr*> work;
    for (CG::Stmt* s : cfg->allStatements()) {
        if (!s->isInGraph() || s->expression() == nullptr) {
            continue;
        }
        // An explicit stack replaces recursion, so deep expressions do not use up the call stack.
        // It is empty again before the next statement. Operands are visited last to first, which
        // is harmless because a call's type depends on its callee alone.
        work.push_back(s->expression());
        while (!work.empty()) {
            CG::Expr* e = work.back();
            work.pop_back();
            if (CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(e)) {
                settle(call, nullptr);
            }
            for (unsigned i = 0; i < e->numOperands(); ++i) {
                if (e->operand(i) != nullptr) {
                    work.push_back(e->operand(i));
                }
            }
        }
    }
}

}  // namespace KMZCG
