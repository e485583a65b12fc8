// The queue of scripted algorithm calls. Compiling them needs the script compiler, which this
// build does not have: a queued algorithm is reported and its placeholder call stays.
#include "oztinterface/coderinterface.hpp"

#include "qxir/Assert.hpp"
#include "qxir/Symbol.hpp"

namespace {
MemPool* poolOf(CG::Scope* aScope) { return aScope ? aScope->pool() : nullptr; }
}  // namespace

CoderInterface::CoderInterface(CG::Scope* aScope, uint32_t aLoweringConfig)
    : fScope(aScope),
      fPool(poolOf(aScope)),
      fCallee2ImplMap(fPool, 5),
      fCallee2CallExprMap(fPool, 5),
      fLoweringConfig(aLoweringConfig)
{
    CG_ASSERT(fScope != 0);
    CG_ASSERT(fPool != 0);
}

CoderInterface::~CoderInterface() = default;

void CoderInterface::addCall(CG::Fcn* iFcn, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                             CG::AbstractCallExpr* /*origCallExpr*/)
{
    CG_ASSERT(iFcn != 0 && aFcn != 0 && aCallExpr != 0);
    if (iFcn == nullptr || aFcn == nullptr || aCallExpr == nullptr) {
        return;
    }
    addImpl(aFcn, iFcn);
    addCallExpr(aFcn, aCallExpr);
}

void CoderInterface::addImpl(CG::Fcn* aFcn, CG::Fcn* iFcn)
{
    if (!fCallee2ImplMap.contains(aFcn)) {
        fCallee2ImplMap.insert(aFcn, iFcn);
    }
}

void CoderInterface::addCallExpr(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr)
{
    if (!fCallee2CallExprMap.contains(aFcn)) {
        fCallee2CallExprMap.insert(aFcn, aCallExpr);
    }
}

uint32_t CoderInterface::run()
{
    if (fCallee2CallExprMap.empty()) {
        return 0;
    }
    CG_ASSERT_TEXT(false, "the script compiler is not available: scripted algorithms stay unlowered");
    fCallee2CallExprMap.clear();
    fCallee2ImplMap.clear();
    return 0;
}

CG::Fcn* CoderInterface::getImplFcn(CG::Fcn* aFcn) const { return fCallee2ImplMap.get(aFcn); }

CG::Fcn* CoderInterface::getReplacementFcn(CG::Fcn* aCallee) const
{
    for (auto it = fCallee2ImplMap.begin(); !it.atEnd(); it.advance()) {
        if (it.value() == aCallee) {
            return it.key();
        }
    }
    return nullptr;
}
