// Copies expressions and whole function bodies into another graph, renaming the variables it is
// told to rename; used to inline functions.
#pragma once

#include <unordered_map>

namespace CG {

class Cfg;
class Expr;
class Region;
class Var;

class NodeCloner {
public:
    explicit NodeCloner(Cfg* aTarget) : fTarget(aTarget) {}

    // Reads and writes of aFrom in cloned nodes use aTo instead.
    void mapVar(const Var* aFrom, Var* aTo) { fVars[aFrom] = aTo; }
    Var* mappedVar(const Var* aVar) const;

    // A deep copy in the target graph, detached.
    Expr* clone(const Expr* aExpr);
    // A region of the target graph that runs what the source graph runs from its start to its
    // exit; null when the source graph is not structured.
    Region* cloneBody(Cfg* aSource);

private:
    Cfg* fTarget;
    std::unordered_map<const Var*, Var*> fVars;
};

}  // namespace CG
