// Step-by-step builders of calls: callee, inputs (moved when they have a parent), outputs,
// math modes and type, then build().
#pragma once

#include <vector>

#include "qxir/NodeFactory.hpp"

struct MemPool;

namespace CG {

class CallExprBuilder {
public:
    CallExprBuilder(MemPool* aPool, NodeFactory& aFactory) : fFactory(aFactory) { (void)aPool; }

    CallExprBuilder& setCallee(Fcn* aCallee);
    CallExprBuilder& setCallee(Expr* aCalleeExpr);
    CallExprBuilder& addInput(Expr* aInput);
    CallExprBuilder& setMathModes(const MathModes& aModes);
    // Without a type the call has the callee's output 0 type (void without outputs).
    CallExprBuilder& setType(Type* aType);
    // Null when no callee was set.
    CallExpr* build();

private:
    NodeFactory& fFactory;
    Fcn* fCallee = nullptr;
    Expr* fCalleeExpr = nullptr;
    std::vector<Expr*> fInputs;
    MathModes fModes;
    Type* fType = nullptr;
};

class MultiOutputCallExprBuilder {
public:
    MultiOutputCallExprBuilder(MemPool* aPool, NodeFactory& aFactory) : fFactory(aFactory) { (void)aPool; }
    MultiOutputCallExprBuilder(NodeFactory& aFactory, const std::vector<Expr*>& aInputs,
                               const std::vector<Expr*>& aOutputs, Fcn* aCallee)
        : fFactory(aFactory), fCallee(aCallee), fInputs(aInputs), fOutputs(aOutputs)
    {
    }

    MultiOutputCallExprBuilder& setCallee(Fcn* aCallee);
    MultiOutputCallExprBuilder& addInput(Expr* aInput);
    // An output is an address the callee's output is written through.
    MultiOutputCallExprBuilder& addOutput(Expr* aOutput);
    MultiOutputCallExprBuilder& setMathModes(const MathModes& aModes);
    // Null when no callee was set.
    MultiOutputCallExpr* build();

private:
    NodeFactory& fFactory;
    Fcn* fCallee = nullptr;
    std::vector<Expr*> fInputs;
    std::vector<Expr*> fOutputs;
    MathModes fModes;
};

}  // namespace CG
