// Removal of the functions that no entry point of a scope tree reaches.
#pragma once

#include <vector>

namespace CG {

class CallGraph;
class Fcn;

// Destroys (cg_fcn_destroy) every function of the call graph's scope tree that its start set
// does not reach through calls, as the call graph knows them: rebuild it first when graphs
// changed since it was made. Functions outside the tree are never touched.
class ElimUnreachableFcns {
public:
    explicit ElimUnreachableFcns(CallGraph& aCallGraph);
    virtual ~ElimUnreachableFcns();
    ElimUnreachableFcns(const ElimUnreachableFcns&) = delete;
    ElimUnreachableFcns& operator=(const ElimUnreachableFcns&) = delete;

    // Returns the number of functions destroyed; the call graph is rebuilt with its start set.
    unsigned transform();
    // The functions the last transform destroyed, in tree order.
    const std::vector<Fcn*>& eliminated() const { return fEliminated; }

private:
    CallGraph& fCallGraph;
    std::vector<Fcn*> fEliminated;
};

}  // namespace CG
