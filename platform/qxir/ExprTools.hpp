// Expression rewrites and shape tests used around calls.
#pragma once

namespace CG {

class Expr;
class Var;

class ExprTools {
public:
    // Moves the expression (not a copy) into "tmp = expr", a new local assigned just before the
    // statement that holds the expression, and leaves a read of the local (DerefExpr of a
    // VarExpr) in its place, which is returned. Null when the expression is not attached.
    static Expr* hoistExpr(Expr* aExpr);
    // The variable whose value (DerefExpr of a VarExpr) or address (VarExpr) the expression is;
    // null for any other expression. Non-strict mode also sees through a cast of such a read.
    static Var* canBeFcnInput(Expr* aExpr, bool aStrict);
    // The variable an address written through names: a VarExpr's variable, or the matrix
    // variable of an element reference into it; null otherwise.
    static Var* canBeOnLHSOfAssignExpr(Expr* aExpr);
    // The value at an address, with element references turned into element reads: &v gives v,
    // &m[i] gives m[i], &p[i] gives p[i], any other address a gives *a. The address is moved into
    // the result.
    static Expr* deepDerefExpr(Expr* aAddress);
};

}  // namespace CG
