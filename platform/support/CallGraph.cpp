// Call graphs of scope trees.
#include "support/CallGraph.hpp"

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "support/ScopeTools.hpp"

namespace CG {

// The hash set decides membership and the vector keeps the order; both must change together, or
// contains() and size() would disagree.
bool FcnSet::insert(Fcn* aFcn)
{
    if (aFcn == nullptr || !fMembers.insert(aFcn).second) {
        return false;
    }
    fOrder.push_back(aFcn);
    return true;
}

bool FcnSet::remove(Fcn* aFcn)
{
    if (fMembers.erase(aFcn) == 0) {
        return false;
    }
    // A linear search that keeps the remaining members in order.
    for (auto it = fOrder.begin(); it != fOrder.end(); ++it) {
        if (*it == aFcn) {
            fOrder.erase(it);
            break;
        }
    }
    return true;
}

void FcnSet::clear()
{
    fOrder.clear();
    fMembers.clear();
}

CallGraph::CallGraph(Scope* aScope) : fScope(aScope) { rebuild(); }

std::vector<AbstractCallExpr*> CallGraph::callsIn(Fcn* aFcn)
{
    std::vector<AbstractCallExpr*> calls;
    if (aFcn == nullptr || aFcn->cfg() == nullptr) {
        return calls;
    }
    for (Node* n = aFcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
        AbstractCallExpr* call = AbstractCallExpr::cast(n);
        // Calls through a computed callee have no function constant and are left out. Two calls to
        // one function give two entries here; rebuild() reduces them to one edge.
        if (call != nullptr && call->isAttached() && call->calleeFcn() != nullptr) {
            calls.push_back(call);
        }
    }
    return calls;
}

void CallGraph::rebuild()
{
    fFunctions = functionsInScopeTree(fScope);
    fIndex.clear();
    fCallees.clear();
    fStarts.clear();
    for (size_t i = 0; i < fFunctions.size(); ++i) {
        fIndex.emplace(fFunctions[i], i);
    }
    for (Fcn* f : fFunctions) {
        // Creates an entry even for a function that calls nothing.
        std::vector<Fcn*>& out = fCallees[f];
        std::unordered_set<const Fcn*> seen;
        for (AbstractCallExpr* call : callsIn(f)) {
            Fcn* callee = call->calleeFcn();
            if (seen.insert(callee).second) {
                out.push_back(callee);
            }
        }
        if (f->isExportedComplete()) {
            // The set was cleared above, so starts added by a transform do not survive a rebuild.
            fStarts.insert(f);
        }
    }
}

const std::vector<Fcn*>& CallGraph::callees(const Fcn* aFcn) const
{
    // A shared empty list lets functions outside the tree be answered by reference too. The other
    // lists are replaced by rebuild(), so references to them must not be kept across it.
    static const std::vector<Fcn*> none;
    auto it = fCallees.find(aFcn);
    return it == fCallees.end() ? none : it->second;
}

std::vector<Fcn*> CallGraph::callers(const Fcn* aFcn) const
{
    std::vector<Fcn*> out;
    for (Fcn* f : fFunctions) {
        for (Fcn* callee : callees(f)) {
            if (callee == aFcn) {
                out.push_back(f);
                // Stops at the first match, so a caller is listed once.
                break;
            }
        }
    }
    return out;
}

FcnSet CallGraph::reachableFromStarts() const
{
    FcnSet reached;
    std::vector<Fcn*> work(fStarts.begin(), fStarts.end());
    for (Fcn* f : work) {
        reached.insert(f);
    }
    while (!work.empty()) {
        Fcn* f = work.back();
        work.pop_back();
        for (Fcn* callee : callees(f)) {
            // Only a newly inserted function is queued, which ends the walk on cycles such as A
            // calls B calls A. A callee outside the tree is included, but nothing is followed
            // beyond it.
            if (reached.insert(callee)) {
                work.push_back(callee);
            }
        }
    }
    return reached;
}

bool CallGraph::isRecursive(const Fcn* aFcn) const
{
    std::unordered_set<const Fcn*> seen;
    // Starts from the callees rather than the function itself, so meeting it means at least one
    // call was followed. A function that calls itself directly is found this way too.
    std::vector<const Fcn*> work(callees(aFcn).begin(), callees(aFcn).end());
    while (!work.empty()) {
        const Fcn* f = work.back();
        work.pop_back();
        if (f == aFcn) {
            return true;
        }
        if (!seen.insert(f).second) {
            continue;
        }
        for (Fcn* callee : callees(f)) {
            work.push_back(callee);
        }
    }
    return false;
}

}  // namespace CG
