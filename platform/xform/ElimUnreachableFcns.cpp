// Unreachable-function elimination.
#include "xform/ElimUnreachableFcns.hpp"

#include "qxir/Fcn.hpp"
#include "support/CallGraph.hpp"

namespace CG {

// Finds the unreached functions first and destroys them in a second pass, so the call graph's
// function list is not walked while its functions go. The graph is rebuilt last.
ElimUnreachableFcns::ElimUnreachableFcns(CallGraph& aCallGraph) : fCallGraph(aCallGraph) {}

ElimUnreachableFcns::~ElimUnreachableFcns() = default;

unsigned ElimUnreachableFcns::transform()
{
    fEliminated.clear();
    FcnSet reached = fCallGraph.reachableFromStarts();
    for (Fcn* f : fCallGraph.functions()) {
        if (!reached.contains(f) && !f->isDestroyed()) {
            fEliminated.push_back(f);
        }
    }
    for (Fcn* f : fEliminated) {
        cg_fcn_destroy(f);
    }
    // Copied because rebuild does not keep the start set; starts that were destroyed are not put
    // back.
    std::vector<Fcn*> starts(fCallGraph.getStartFcns().begin(), fCallGraph.getStartFcns().end());
    fCallGraph.rebuild();
    for (Fcn* f : starts) {
        if (!f->isDestroyed()) {
            fCallGraph.getStartFcns().insert(f);
        }
    }
    return static_cast<unsigned>(fEliminated.size());
}

}  // namespace CG
