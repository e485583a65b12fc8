// Hoisting and shape tests.
#include "qxir/Assert.hpp"
#include "qxir/ExprTools.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"

namespace CG {

// Moves a subexpression out into a new local ahead of its statement, and tells by shape alone
// which variable an expression reads or addresses. The shape tests look at node kinds and change
// nothing, whereas hoistExpr and deepDerefExpr rewire the nodes they are given, so a caller has to
// go on with the returned expression.
Expr* ExprTools::hoistExpr(Expr* aExpr)
{
    bool ok = aExpr != nullptr && aExpr->isAttached() && aExpr->parent() != nullptr;
    CG_ASSERT_TEXT(ok, "hoisting of an expression that is not in a graph");
    if (!ok) {
        return nullptr;
    }
    // The statement is looked up before the swap: afterwards aExpr no longer sits under it and the
    // insertion point would be lost.
    Stmt* root = aExpr->root();
    Fcn* fcn = aExpr->fcn();
    CG_Ctx* ctx = fcn->ctx();
    NodeFactory f(aExpr->cfg());
    Var* tmp = ctx->newVar(ctx->intern(fcn->nextTempName()), aExpr->type(), Var::LOCAL, 0, fcn);
    fcn->localScope()->addSymbol(tmp);
    Expr* read = f.derefExpr(f.varExpr(tmp, aExpr->mathModes()), aExpr->mathModes());
    Expr::swap(aExpr, read);
    Region* r = f.basicBlockRegion();
    r->append(f.exprStmt(f.assignExpr(f.varExpr(tmp, aExpr->mathModes()), aExpr, aExpr->mathModes())));
    aExpr->cfg()->insertRegionBefore(root, r);
    return read;
}

Var* ExprTools::canBeFcnInput(Expr* aExpr, bool aStrict)
{
    if (VarExpr* v = VarExpr::cast(aExpr)) {
        return v->var();
    }
    if (DerefExpr* d = DerefExpr::cast(aExpr)) {
        if (VarExpr* v = VarExpr::cast(d->expr())) {
            return v->var();
        }
    }
    if (!aStrict && aExpr != nullptr && aExpr->op() == OP_CAST) {
        // The recursion is strict, so a single cast is looked through: a cast of v gives v, a cast
        // of a cast gives null.
        return canBeFcnInput(aExpr->operand(0), true);
    }
    return nullptr;
}

Var* ExprTools::canBeOnLHSOfAssignExpr(Expr* aExpr)
{
    if (VarExpr* v = VarExpr::cast(aExpr)) {
        return v->var();
    }
    if (aExpr != nullptr && aExpr->op() == OP_MATRIX_ELEMENT_REF) {
        if (VarExpr* v = VarExpr::cast(aExpr->operand(0))) {
            return v->var();
        }
    }
    return nullptr;
}

Expr* ExprTools::deepDerefExpr(Expr* aAddress)
{
    if (aAddress == nullptr) {
        return nullptr;
    }
    NodeFactory f(aAddress->cfg());
    const MathModes& m = aAddress->mathModes();
    if (aAddress->op() == OP_MATRIX_ELEMENT_REF) {
        Expr* matrix = aAddress->operand(0);
        Expr* index = aAddress->operand(1);
        Expr* value = deepDerefExpr(matrix);
        MatrixType* t = value ? MatrixType::cast(value->type()) : nullptr;
        // For &m[i] the recursive call turns &m into m, whose matrix type supplies the element
        // type; if that value is not of matrix type, the node is built with a null type.
        return f.opExpr(OP_MATRIX_ELEMENT, t ? t->elementType() : nullptr, m, {value, index});
    }
    if (aAddress->op() == OP_ELEMENT_REF) {
        PointerType* p = PointerType::cast(aAddress->type());
        return f.opExpr(OP_ELEMENT, p ? p->pointee() : nullptr, m, {aAddress->operand(0), aAddress->operand(1)});
    }
    return f.derefExpr(aAddress, m);
}

}  // namespace CG
