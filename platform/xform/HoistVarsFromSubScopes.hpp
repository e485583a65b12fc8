// Moves the variables of scopes nested in a function's local scope up into one scope.
#pragma once

#include "support/DefaultServices.hpp"

namespace CG {

class Scope;

namespace transform {

// Moves every variable of the scopes nested in the function's local scope (at any depth, in
// pre-order) into aTarget (the function's local scope when null). A variable whose name the
// target already holds is renamed with "_%d" appended (the first free number). Nested scopes
// left empty are destroyed unless aKeepEmptyScopes is set. The graph is not touched: variables
// are moved, not copied, so every read and write still names them.
class HoistVarsFromSubScopes : public FcnTransform {
public:
    HoistVarsFromSubScopes(Scope* aTarget, bool aKeepEmptyScopes);
    const char* name() const override { return "HoistVarsFromSubScopes"; }
    bool transformFcn(Fcn* aFcn, DefaultServices& aServices) override;

private:
    Scope* fTarget;
    bool fKeepEmptyScopes;
};

}  // namespace transform
}  // namespace CG
