// The per-context configuration of the target function library and its process-wide registry.
#include "tfl/TflTarget.hpp"

#include <atomic>
#include <memory>
#include <mutex>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Type.hpp"

namespace CG {

namespace {

// Maps each context to its own TflTarget through one registry shared by the process, and
// implements the lookups on that target. TflTarget::of creates an entry on first use and ties it
// to the context's pool by a cleanup. An entry leaves through forget or through that cleanup, and
// both raise gForgotten so that pointers cached by threads are no longer used. The registry lock
// covers the map of targets, not the tables and query record inside a target.
struct Registry {
    std::mutex mMutex;
    std::map<CG_Ctx*, std::unique_ptr<TflTarget>> mTargets;
};

// Never destroyed, so contexts that die during static destruction still find it.
Registry& registry()
{
    static Registry* instance = new Registry();
    return *instance;
}

// Counts the configurations forgotten: a thread's last answer of TflTarget::of stands while
// none was (a forgotten context's address may come back for another context).
std::atomic<unsigned long> gForgotten{0};

// One copy per thread lets a repeated lookup skip the lock. target is null until the first call,
// which keeps a fresh cache from matching a null context.
struct LastTarget {
    CG_Ctx* ctx = nullptr;
    TflTarget* target = nullptr;
    unsigned long forgotten = 0;
};
thread_local LastTarget tLast;

}  // namespace

std::vector<std::string> TflQuery::namesOf(const std::vector<const Type*>& aTypes)
{
    std::vector<std::string> names;
    for (const Type* t : aTypes) {
        names.emplace_back(t ? t->name() : "<null>");
    }
    return names;
}

TflTarget::~TflTarget() = default;

TflTarget& TflTarget::of(CG_Ctx* aCtx)
{
    unsigned long forgotten = gForgotten.load(std::memory_order_acquire);
    // If the cache was filled at count 3 and any context is forgotten since, the count is 4, so
    // this test fails and the locked lookup below runs again.
    if (tLast.target != nullptr && tLast.ctx == aCtx && tLast.forgotten == forgotten) {
        return *tLast.target;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mMutex);
    std::unique_ptr<TflTarget>& slot = r.mTargets[aCtx];
    if (!slot) {
        slot.reset(new TflTarget(aCtx));
        // A null context gets a target too, but it has no pool to hang a cleanup on, so that entry
        // stays until forget is called with null.
        if (aCtx != nullptr) {
            // The context destroys its pool first when it dies: the entry goes with it.
            mempool_add_cleanup(aCtx->pool(), &TflTarget::forgetOnPoolDestroy, slot.get());
        }
    }
    // Read before the lookup: a configuration forgotten meanwhile makes the next call look again.
    tLast = LastTarget{aCtx, slot.get(), forgotten};
    return *slot;
}

void TflTarget::forget(CG_Ctx* aCtx)
{
    // Declared outside the inner block so that the target is destroyed only after the lock is
    // released and its cleanup withdrawn.
    std::unique_ptr<TflTarget> gone;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mMutex);
        auto it = r.mTargets.find(aCtx);
        if (it == r.mTargets.end()) {
            return;
        }
        gone = std::move(it->second);
        r.mTargets.erase(it);
        gForgotten.fetch_add(1, std::memory_order_acq_rel);
    }
    // The entry exists, so the context is alive (its death would have removed it).
    if (aCtx != nullptr) {
        // Without this the pool would later call forgetOnPoolDestroy with a pointer to a destroyed
        // target, and that function reads fCtx from it.
        mempool_remove_cleanup(aCtx->pool(), gone.get());
    }
}

bool TflTarget::isKnown(CG_Ctx* aCtx)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mMutex);
    return r.mTargets.count(aCtx) != 0;
}

void TflTarget::forgetOnPoolDestroy(void* aTarget)
{
    // Declared before the lock, so on return the lock is released first and the target destroyed
    // after it.
    std::unique_ptr<TflTarget> gone;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mMutex);
    TflTarget* target = static_cast<TflTarget*>(aTarget);
    auto it = r.mTargets.find(target->fCtx);
    // The entry goes only if it is still the very target this cleanup was registered for.
    if (it != r.mTargets.end() && it->second.get() == target) {
        gone = std::move(it->second);
        r.mTargets.erase(it);
        gForgotten.fetch_add(1, std::memory_order_acq_rel);
    }
}

void TflTarget::addConceptualFcn(const std::string& aName, const std::vector<Type*>& aInTypes,
                                 const std::vector<Type*>& aOutTypes, Fcn* aFcn)
{
    // Types are compared by address, and their order and their split into inputs and outputs
    // count: (A, B) to C is a different key from (B, A) to C. Adding a function under an existing
    // key replaces the earlier one.
    FcnKey key(aName, aInTypes, aOutTypes);
    if (aFcn == nullptr) {
        fConceptualFcns.erase(key);
    } else {
        fConceptualFcns[key] = aFcn;
    }
}

void TflTarget::addConceptualFcn(Fcn* aFcn)
{
    if (aFcn == nullptr) {
        return;
    }
    // The key is a snapshot of the name and signature: renaming the function later does not move
    // its entry.
    std::vector<Type*> in;
    std::vector<Type*> out;
    for (unsigned i = 0; i < aFcn->numInputs(); ++i) {
        in.push_back(aFcn->inputType(i));
    }
    for (unsigned j = 0; j < aFcn->numOutputs(); ++j) {
        out.push_back(aFcn->outputType(j));
    }
    addConceptualFcn(aFcn->name() ? aFcn->name() : "", in, out, aFcn);
}

Fcn* TflTarget::findConceptualFcn(const std::string& aName, const std::vector<Type*>& aInTypes,
                                  const std::vector<Type*>& aOutTypes) const
{
    // Building a key copies the name and both type lists, which is spared when nothing is
    // installed.
    if (fConceptualFcns.empty()) {
        return nullptr;
    }
    auto it = fConceptualFcns.find(FcnKey(aName, aInTypes, aOutTypes));
    return it == fConceptualFcns.end() ? nullptr : it->second;
}

void TflTarget::addConstantVar(int aTflIntrinsic, Type* aType, Var* aVar)
{
    if (aVar == nullptr) {
        fConstantVars.erase({aTflIntrinsic, aType});
    } else {
        fConstantVars[{aTflIntrinsic, aType}] = aVar;
    }
}

Var* TflTarget::findConstantVar(int aTflIntrinsic, Type* aType) const
{
    auto it = fConstantVars.find({aTflIntrinsic, aType});
    return it == fConstantVars.end() ? nullptr : it->second;
}

void TflTarget::setReplacement(int aTflIntrinsic, ReplacementBuilder aBuilder)
{
    // A std::function tests false when it holds no callable, so passing nullptr as the builder
    // removes the entry.
    if (aBuilder) {
        fReplacements[aTflIntrinsic] = std::move(aBuilder);
    } else {
        fReplacements.erase(aTflIntrinsic);
    }
}

const TflTarget::ReplacementBuilder* TflTarget::findReplacement(int aTflIntrinsic) const
{
    auto it = fReplacements.find(aTflIntrinsic);
    // The pointer leads into the map, and setReplacement for the same id replaces or destroys what
    // it points to, so a caller copies the builder before running it.
    return it == fReplacements.end() ? nullptr : &it->second;
}

void TflTarget::setConceptualExpr(int aTflIntrinsic, ConceptualExprBuilder aBuilder)
{
    if (aBuilder) {
        fConceptualExprs[aTflIntrinsic] = std::move(aBuilder);
    } else {
        fConceptualExprs.erase(aTflIntrinsic);
    }
}

const TflTarget::ConceptualExprBuilder* TflTarget::findConceptualExpr(int aTflIntrinsic) const
{
    auto it = fConceptualExprs.find(aTflIntrinsic);
    // Null means that no builder is installed for the id, which sends the facade to its built-in
    // expression.
    return it == fConceptualExprs.end() ? nullptr : &it->second;
}

}  // namespace CG
