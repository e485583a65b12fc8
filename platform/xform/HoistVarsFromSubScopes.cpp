// Variable hoisting.
#include "xform/HoistVarsFromSubScopes.hpp"

#include <string>
#include <vector>

#include "qxir/Fcn.hpp"
#include "support/ScopeTools.hpp"

namespace CG {
namespace transform {

// Works in two passes over one list of the scopes: variables move into the target first, then
// scopes left empty are destroyed. The result is true when either pass did something, so
// destroying a scope that was empty from the start counts as a change.
HoistVarsFromSubScopes::HoistVarsFromSubScopes(Scope* aTarget, bool aKeepEmptyScopes)
    : fTarget(aTarget), fKeepEmptyScopes(aKeepEmptyScopes)
{
}

bool HoistVarsFromSubScopes::transformFcn(Fcn* aFcn, DefaultServices& /*aServices*/)
{
    Scope* local = aFcn ? aFcn->localScope() : nullptr;
    if (local == nullptr) {
        return false;
    }
    Scope* target = fTarget ? fTarget : local;
    bool changed = false;
    std::vector<Scope*> nested = scopesInTree(local);
    for (Scope* scope : nested) {
        // The target may itself be a nested scope; its variables are already in place.
        if (scope == local || scope == target) {
            continue;
        }
        // A copy, because addSymbol moves the symbol out of the list being walked.
        std::vector<Symbol*> symbols = scope->symbols();
        for (Symbol* s : symbols) {
            // Other symbols stay, and they keep their scope from being destroyed below.
            if (!Var::isa(s)) {
                continue;
            }
            // With "i" in the target, the "i" of two nested scopes become "i_1" and "i_2".
            if (s->name() != nullptr && target->findByName(s->name(), CG_OBJ_VAR) != nullptr) {
                std::string base = s->name();
                std::string name;
                for (int n = 1;; ++n) {
                    name = base + "_" + std::to_string(n);
                    if (target->findByName(name.c_str(), CG_OBJ_VAR) == nullptr) {
                        break;
                    }
                }
                s->rename(name.c_str());
            }
            target->addSymbol(s);
            changed = true;
        }
    }
    if (!fKeepEmptyScopes) {
        // Innermost first, so a scope whose children went is empty in turn.
        for (auto it = nested.rbegin(); it != nested.rend(); ++it) {
            Scope* scope = *it;
            if (scope != local && scope != target && !scope->isDestroyed() && scope->numSymbols() == 0 &&
                scope->numChildren() == 0) {
                cg_scope_destroy(scope);
                changed = true;
            }
        }
    }
    return changed;
}

}  // namespace transform
}  // namespace CG
