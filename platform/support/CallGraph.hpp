// The call graph of a tree of scopes: which function's graph calls which function.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace CG {

class AbstractCallExpr;
class Fcn;
class Scope;

// A set of functions that keeps its insertion order.
class FcnSet {
public:
    // False when the function was already in the set (or is null).
    bool insert(Fcn* aFcn);
    bool remove(Fcn* aFcn);
    bool contains(const Fcn* aFcn) const { return fMembers.count(aFcn) != 0; }
    size_t size() const { return fOrder.size(); }
    bool empty() const { return fOrder.empty(); }
    void clear();
    const std::vector<Fcn*>& items() const { return fOrder; }
    std::vector<Fcn*>::const_iterator begin() const { return fOrder.begin(); }
    std::vector<Fcn*>::const_iterator end() const { return fOrder.end(); }

private:
    std::vector<Fcn*> fOrder;
    std::unordered_set<const Fcn*> fMembers;
};

// The functions of a scope and of every scope nested in it (in pre-order, see
// functionsInScopeTree) with the calls their graphs make: an edge for every call whose callee
// is a function constant, callees outside the scope tree included. The graph is a snapshot:
// rebuild() reads the scopes and graphs again. The start set holds the functions that are
// exported complete (the entry points that callers outside see); transforms may add to it.
class CallGraph {
public:
    explicit CallGraph(Scope* aScope);
    CallGraph(const CallGraph&) = delete;
    CallGraph& operator=(const CallGraph&) = delete;

    Scope* scope() const { return fScope; }
    // Reads the scope tree and every graph again; the start set is made again.
    void rebuild();

    const std::vector<Fcn*>& functions() const { return fFunctions; }
    bool contains(const Fcn* aFcn) const { return fIndex.count(aFcn) != 0; }
    // The distinct functions the function's graph calls, in node order.
    const std::vector<Fcn*>& callees(const Fcn* aFcn) const;
    // The functions of the tree whose graphs call the function, in tree order.
    std::vector<Fcn*> callers(const Fcn* aFcn) const;
    // The calls of a function's graph whose callee is a function constant, in node order (read
    // from the graph now, not from the snapshot).
    static std::vector<AbstractCallExpr*> callsIn(Fcn* aFcn);

    FcnSet& getStartFcns() { return fStarts; }
    const FcnSet& getStartFcns() const { return fStarts; }
    // The functions reached from the start set through calls, the starts included.
    FcnSet reachableFromStarts() const;
    // The function lies on a cycle of calls (it may end up calling itself).
    bool isRecursive(const Fcn* aFcn) const;

private:
    Scope* fScope;
    std::vector<Fcn*> fFunctions;
    std::unordered_map<const Fcn*, size_t> fIndex;
    std::unordered_map<const Fcn*, std::vector<Fcn*>> fCallees;
    FcnSet fStarts;
};

}  // namespace CG
