// Settles the types of new nodes: a call built without a type gets its callee's result type.
// Every matrix of this IR has a static size, so types are all there is to settle.
#pragma once

#include <map>

#include "construct/KMZCGType.hpp"

namespace CG {
class Expr;
class Fcn;
}  // namespace CG

namespace KMZCG {

class PropagateSizes {
public:
    // aFcn is the function apply() walks. The forced mode and the extras are kept for callers
    // that pass them; they change nothing here.
    explicit PropagateSizes(CG::Fcn* aFcn, int aForcedMode = 0, void* aExtra = nullptr, int aExtra2 = 0);

    CG::Fcn* fcn() const { return fFcn; }
    int forcedMode() const { return fForcedMode; }
    void* extra() const { return fExtra; }
    int extra2() const { return fExtra2; }

    // Settles one node, in any function: a call (single-output) without a type gets its
    // callee's output 0 type, or void when the callee has no outputs; a multi-output call
    // without a type gets void (its results are written through its output addresses). A call
    // whose callee is not a function, and every other node, keeps its type. Null does nothing.
    void propNode(CG::Expr* aNode);
    // With a non-empty type the node gets that type; with an empty one as propNode(aNode).
    void propNode(CG::Expr* aNode, const KMZCGType& aType);
    // Settles every call in the bound function's graph (node list order); a function without a
    // graph, or no function, is left alone.
    void apply();

    // A process-wide record of the uses, for tests: propNode calls (either form, not those
    // apply makes) and apply calls by forced mode. Not synchronised: read and reset it while
    // no other thread propagates.
    struct Counts {
        unsigned long mPropNodeCalls = 0;
        std::map<int, unsigned long> mApplyCallsByMode;

        unsigned long applyCalls(int aForcedMode) const;
        unsigned long totalApplyCalls() const;
    };
    static const Counts& counts();
    static void resetCounts();

private:
    static void settle(CG::Expr* aNode, CG::Type* aType);

    CG::Fcn* fFcn;
    int fForcedMode;
    void* fExtra;
    int fExtra2;
};

}  // namespace KMZCG
