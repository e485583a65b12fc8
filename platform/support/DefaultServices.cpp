// Transform application.
#include "support/DefaultServices.hpp"

#include "qxir/Fcn.hpp"
#include "support/ScopeTools.hpp"

namespace CG {

DefaultServices::~DefaultServices() = default;

void DefaultServices::noteChange(const char* aTransform, const Fcn* aFcn)
{
    // A null transform name, function or function name is logged as a question mark, so each noted
    // change still adds one entry.
    fLog.push_back(std::string(aTransform ? aTransform : "?") + ": " + (aFcn && aFcn->name() ? aFcn->name() : "?"));
}

FcnTransform::~FcnTransform() = default;

bool FcnTransform::apply(Fcn* aFcn, FcnTransform& aTransform, DefaultServices& aServices)
{
    if (aFcn == nullptr || aFcn->cfg() == nullptr || aFcn->isDestroyed()) {
        return false;
    }
    bool changed = aTransform.transformFcn(aFcn, aServices);
    if (changed) {
        // Logged after the transform has run, so the function object must still be readable then.
        aServices.noteChange(aTransform.name(), aFcn);
    }
    return changed;
}

bool ScopeTransform::apply(Scope* aScope, FcnTransform& aTransform, DefaultServices& aServices)
{
    bool changed = false;
    for (Fcn* f : functionsInScopeTree(aScope)) {
        // The non-short-circuit form matters: with a logical or and changed first, functions after
        // the first changed one would be skipped.
        changed |= FcnTransform::apply(f, aTransform, aServices);
    }
    return changed;
}

}  // namespace CG
