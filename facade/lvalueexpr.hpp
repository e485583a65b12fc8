// An assignable place carried by value: an expression whose type is a pointer.
#pragma once

#include <utility>

namespace CG {
class Expr;
class NodeFactory;
class Type;
}  // namespace CG

namespace ALG {

class LvalueExpr {
public:
    LvalueExpr() = default;
    // aExpr must be an address ("CG::PointerType::isa(aExpr->type())").
    explicit LvalueExpr(CG::Expr* aExpr);
    ~LvalueExpr() {}

    CG::Expr* get() const { return fExpr; }
    // The value at the address: the held expression (or a copy of it) without its
    // dereferences and casts of a variable read.
    CG::Expr* rvalue(CG::NodeFactory& aFactory, bool aClone) const;
    // The type the address points to.
    CG::Type* pointeeType() const;
    void swap(LvalueExpr& aOther) { std::swap(fExpr, aOther.fExpr); }

private:
    CG::Expr* fExpr = nullptr;
};

}  // namespace ALG
