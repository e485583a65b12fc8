// The coder interface: the calls whose implementation the script compiler builds are queued
// here while the driver lowers a module, and compiled at the end of each driver iteration.
#pragma once

#include <cstdint>

#include "lowering/idcontainers.hpp"

struct MemPool;

namespace CG {
class Scope;
class Fcn;
class AbstractCallExpr;
}  // namespace CG

class CoderInterface {
public:
    CoderInterface(CG::Scope* aScope, uint32_t aLoweringConfig);
    ~CoderInterface();
    CoderInterface(const CoderInterface&) = delete;
    CoderInterface& operator=(const CoderInterface&) = delete;

    // Queues one scripted algorithm call: iFcn the algorithm callee, aFcn the utility function
    // under construction, aCallExpr the placeholder call in its body, origCallExpr the call that
    // was being lowered. The first registration of a utility function wins.
    void addCall(CG::Fcn* iFcn, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr, CG::AbstractCallExpr* origCallExpr);
    // Compiles every queued algorithm; 0 at once when nothing is queued.
    uint32_t run();
    // The algorithm callee registered for a utility function, or null.
    CG::Fcn* getImplFcn(CG::Fcn* aFcn) const;
    // The utility function registered for an algorithm callee, or null.
    CG::Fcn* getReplacementFcn(CG::Fcn* aCallee) const;
    // The lowering configuration it was made for.
    uint32_t getLoweringConfig() const { return fLoweringConfig; }

private:
    void addImpl(CG::Fcn* aFcn, CG::Fcn* iFcn);
    void addCallExpr(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr);

    CG::Scope* fScope;
    MemPool* fPool;
    CG::IdMap<CG::Fcn*, CG::Fcn*> fCallee2ImplMap;
    CG::IdMap<CG::Fcn*, CG::AbstractCallExpr*> fCallee2CallExprMap;
    uint32_t fLoweringConfig;
};
