// Cloning through the structured shapes of a graph.
#include "qxir/NodeCloner.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Region.hpp"
#include "qxir/Structure.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

// A variable without a mapping stands for itself, so the copy then refers to the very variable the
// source uses. Mappings must therefore be in place before the cloning starts.
Var* NodeCloner::mappedVar(const Var* aVar) const
{
    auto it = fVars.find(aVar);
    return it == fVars.end() ? const_cast<Var*>(aVar) : it->second;
}

// Works bottom-up like Expr::clone, but creates the nodes in the target graph and passes variables
// through the map. A null expression, and so an empty operand slot, stays null.
Expr* NodeCloner::clone(const Expr* aExpr)
{
    if (aExpr == nullptr) {
        return nullptr;
    }
    std::vector<Expr*> operands;
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        operands.push_back(clone(aExpr->operand(i)));
    }
    CG_Ctx* ctx = fTarget->ctx();
    Expr* copy = nullptr;
    switch (aExpr->op()) {
    case OP_CONST:
        copy = ctx->create<ConstExpr>(fTarget, aExpr->constant(), aExpr->mathModes());
        // Keeps a type set on the expression that differs from the constant's own.
        copy->setType(aExpr->type());
        break;
    case OP_VAR: {
        // The address type is built from the replacement variable, not copied, so it stays right
        // if the two variables differ in type. The nodes above it keep the types of the source.
        Var* v = mappedVar(aExpr->var());
        copy = ctx->create<VarExpr>(fTarget, v, ctx->types().pointerType(v->type()), aExpr->mathModes());
        break;
    }
    case OP_DEREF:
        copy = ctx->create<DerefExpr>(fTarget, aExpr->op(), aExpr->type(), aExpr->mathModes(), operands);
        break;
    case OP_ASSIGN:
        copy = ctx->create<AssignExpr>(fTarget, aExpr->op(), aExpr->type(), aExpr->mathModes(), operands);
        break;
    case OP_NIL:
        copy = ctx->create<NilExpr>(fTarget, aExpr->op(), aExpr->type(), aExpr->mathModes(), operands);
        break;
    case OP_CALL:
        copy = ctx->create<CallExpr>(fTarget, aExpr->op(), aExpr->type(), aExpr->mathModes(), operands);
        break;
    case OP_MULTI_CALL:
        copy = ctx->create<MultiOutputCallExpr>(fTarget, aExpr->op(), aExpr->type(), aExpr->mathModes(), operands);
        break;
    default:
        copy = ctx->create<Expr>(fTarget, aExpr->op(), aExpr->type(), aExpr->mathModes(), operands);
        break;
    }
    // Not constructor arguments, yet needed: aux holds the input count of a multi-output call and
    // the member index of a member reference.
    copy->fAux = aExpr->fAux;
    copy->fElementwise = aExpr->fElementwise;
    copy->setSourceLoc(aExpr->sourceLoc());
    copy->setTag(aExpr->tag());
    return copy;
}

namespace {

// Rebuilds a list of structured items as regions of the target graph. It calls itself for nested
// bodies, so its depth follows the nesting of the source.
class BodyCloner {
public:
    BodyCloner(NodeCloner& aCloner, Cfg* aTarget) : fCloner(aCloner), fNodes(aTarget) {}

    Region* items(const std::vector<structure::Item>& aItems)
    {
        Region* r = fNodes.basicBlockRegion();
        for (const structure::Item& item : aItems) {
            switch (item.kind) {
            case structure::Item::STMT:
                if (const ExprStmt* e = ExprStmt::cast(item.stmt)) {
                    r->append(fNodes.exprStmt(fCloner.clone(e->expr())));
                } else if (const CommentStmt* c = CommentStmt::cast(item.stmt)) {
                    r->append(fNodes.commentStmt(c->text()));
                }
                break;
            case structure::Item::IF:
                // An if without an else part yields an empty region here, which ifRegion turns
                // into a direct edge from the test to the join.
                r->append(fNodes.ifRegion(fCloner.clone(item.stmt->expression()), items(item.body), items(item.elseBody)));
                break;
            case structure::Item::WHILE:
                r->append(fNodes.whileRegion(fCloner.clone(item.test->condition()), items(item.body)));
                break;
            case structure::Item::DO_WHILE:
                r->append(fNodes.doWhileRegion(items(item.body), fCloner.clone(item.test->condition())));
                break;
            case structure::Item::FOR: {
                const ForEntryStmt* f = ForEntryStmt::cast(item.stmt);
                // The index goes through the map like any other variable, so the loop counts in
                // the same variable that the cloned body reads.
                r->append(fNodes.forLoopRegion(fCloner.mappedVar(f->indexVar()), fCloner.clone(f->lastExpr()), items(item.body)));
                break;
            }
            }
        }
        return r;
    }

private:
    NodeCloner& fCloner;
    NodeFactory fNodes;
};

}  // namespace

Region* NodeCloner::cloneBody(Cfg* aSource)
{
    structure::LiveSet live = structure::reachableFrom(aSource->entry());
    // Starts behind the entry statement, as the entry itself is not part of what is copied.
    structure::Result r = structure::structureFrom(aSource->entry()->successor(0), nullptr, live);
    // Checked before anything is created, so a refusal leaves the target graph as it was.
    if (!r.ok) {
        return nullptr;
    }
    // The region is only built, not placed; the caller has to put it into the target graph.
    return BodyCloner(*this, fTarget).items(r.items);
}

}  // namespace CG
