// Tag derivation.
#include "qxir/Tags.hpp"

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"

namespace CG {

namespace {
// Copies a tag and source location from one node onto whole expression trees, or wipes both, by
// recursing through the operands. Region derivation and function-wide cleaning apply these two
// walks to the expression of each statement. The tag is overwritten every time, whereas a valid
// location is kept, so a derived node can point at its own source line and still carry the new
// tag.
void tagTree(Expr* aExpr, const Node* aFrom)
{
    if (aExpr == nullptr) {
        return;
    }
    aExpr->setTag(aFrom->tag());
    if (!aExpr->sourceLoc().isValid()) {
        aExpr->setSourceLoc(aFrom->sourceLoc());
    }
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        tagTree(aExpr->operand(i), aFrom);
    }
}
void clearTree(Expr* aExpr)
{
    if (aExpr == nullptr) {
        return;
    }
    aExpr->setTag(0);
    aExpr->setSourceLoc(SourceLoc());
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        clearTree(aExpr->operand(i));
    }
}
}  // namespace

void cleanTagsInFcn(Fcn* aFcn)
{
    if (aFcn == nullptr || aFcn->cfg() == nullptr) {
        return;
    }
    for (Stmt* s : aFcn->cfg()->allStatements()) {
        s->setTag(0);
        s->setSourceLoc(SourceLoc());
        // A statement may have no expression; clearTree accepts null.
        clearTree(s->expression());
    }
}

DisableTagHandlerSourceLocationPutTag::DisableTagHandlerSourceLocationPutTag(::CG_Ctx* aCtx) : fPropagator(aCtx, nullptr)
{
    fPropagator.disable();
}

DisableTagHandlerSourceLocationPutTag::~DisableTagHandlerSourceLocationPutTag() = default;

// Without a source node the tag is 0, the same value that cleaning leaves behind.
int deriveTag(const Node* aFrom) { return aFrom ? aFrom->tag() : 0; }

void deriveTagsInRegion(Region* aRegion, const Node* aFrom)
{
    if (aRegion == nullptr || aFrom == nullptr) {
        return;
    }
    for (Stmt* s : aRegion->statements()) {
        s->setTag(aFrom->tag());
        if (!s->sourceLoc().isValid()) {
            s->setSourceLoc(aFrom->sourceLoc());
        }
        tagTree(s->expression(), aFrom);
    }
}

}  // namespace CG
