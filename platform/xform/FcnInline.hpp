// Inlining of one call: the callee's body takes the place of the call in the caller.
#pragma once

namespace CG {

class Fcn;
class AbstractCallExpr;

// Replaces a call of a function that has a graph by a copy of the callee's body in the caller:
// each input is assigned to a copy of the callee's input variable, the body runs on copies of
// the callee's variables (those of scopes nested in its local scope included; named as in the
// callee, with "_%d" added where the caller already has the name, and put in the caller's
// local scope), and the outputs flow to where the call's results went: the left side of the
// assignment the call is the right side of, the addresses of a multi-output call, or nowhere
// for a call whose result is unused. A call nested in a larger expression is hoisted into a
// temporary first. Variables that are not the callee's own (for example loop indices of the
// caller) are used as they are. The call node leaves the graph; the callee is not changed: the
// body is always copied, whatever aClone says. Function flags (must inline, must not inline)
// are not consulted: the caller decides. The other arguments are accepted for the callers that
// pass them and change nothing.
class FcnInline {
public:
    FcnInline(Fcn* aCaller, AbstractCallExpr* aCallExpr, bool aClone = false, void* aCloneCallback = nullptr,
              void* aAlias = nullptr, int aScopeStmtPolicy = 0, int aCallSitePolicy = 0);

    // With sweep mode on, the inlined call node is also marked for deletion.
    void set_sweep_mode(bool aOn) { fSweep = aOn; }
    // True when the call was inlined; false when it is not a call of a function with a graph in
    // the caller's graph, the callee is the caller or destroyed, the call's input count (or a
    // multi-output call's output count) differs from the callee's, or the callee's body has no
    // structured shape.
    bool do_inline_with_no_sanity_checking();

private:
    Fcn* fCaller;
    AbstractCallExpr* fCall;
    bool fSweep = true;
};

}  // namespace CG
