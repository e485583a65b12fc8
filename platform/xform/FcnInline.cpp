// The inliner.
#include "xform/FcnInline.hpp"

#include <string>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/NodeCloner.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Region.hpp"
#include "support/ScopeTools.hpp"

namespace CG {

namespace {

// A name for a copy of aName that the caller's scope does not hold yet.
const char* freshName(CG_Ctx* aCtx, Scope* aScope, const char* aName)
{
    // A null name counts as "v". When the scope holds "x" and "x_1", the loop tries "x", "x_1" and
    // "x_2" and takes the last.
    std::string base = aName ? aName : "v";
    std::string name = base;
    for (int n = 1; aScope->findByName(name.c_str(), CG_OBJ_VAR) != nullptr; ++n) {
        name = base + "_" + std::to_string(n);
    }
    return aCtx->intern(name);
}

}  // namespace

FcnInline::FcnInline(Fcn* aCaller, AbstractCallExpr* aCallExpr, bool, void*, void*, int, int)
    : fCaller(aCaller), fCall(aCallExpr)
{
}

bool FcnInline::do_inline_with_no_sanity_checking()
{
    if (fCaller == nullptr || fCall == nullptr || fCaller->cfg() == nullptr || fCall->cfg() != fCaller->cfg() ||
        !fCall->isAttached()) {
        return false;
    }
    Fcn* callee = fCall->calleeFcn();
    // A callee equal to the caller is refused: its body would be copied into the very graph it is
    // read from.
    if (callee == nullptr || callee->cfg() == nullptr || callee == fCaller || callee->isDestroyed()) {
        return false;
    }
    // Every input needs its actual value; a multi-output call needs an address for every output.
    if (fCall->numInputs() != callee->numInputs() ||
        (MultiOutputCallExpr::isa(fCall) && fCall->numOutputs() != callee->numOutputs())) {
        return false;
    }
    Cfg* cfg = fCaller->cfg();
    CG_Ctx* ctx = fCaller->ctx();
    // The call must be a whole statement, or the whole right side of an assignment.
    ExprStmt* stmt = ExprStmt::cast(fCall->root());
    AssignExpr* assign = AssignExpr::cast(fCall->parent());
    // "f(x);" is bare and "y = f(x);" is assigned. In "y = f(x) + 1;" the call is neither and has
    // to be hoisted.
    bool bare = stmt != nullptr && stmt->expr() == fCall;
    bool assigned = stmt != nullptr && assign != nullptr && stmt->expr() == assign && assign->rhs() == fCall;
    if (!bare && !assigned) {
        if (ExprTools::hoistExpr(fCall) == nullptr) {
            return false;
        }
        // Hoisting gives the call a new parent and statement, so both are looked up again; the
        // left side is now the temporary.
        stmt = ExprStmt::cast(fCall->root());
        assign = AssignExpr::cast(fCall->parent());
        if (stmt == nullptr || assign == nullptr) {
            return false;
        }
        assigned = true;
    }

    NodeCloner cloner(cfg);
    Scope* locals = fCaller->localScope();
    // The callee's own variables, those of scopes nested in its local scope included.
    for (Scope* scope : scopesInTree(callee->localScope())) {
        for (Symbol* s : scope->symbols()) {
            if (Var* v = Var::cast(s)) {
                Var* copy = ctx->newVar(freshName(ctx, locals, v->name()), v->type(), Var::LOCAL, 0, fCaller);
                // Added at once, so that the next freshName sees it: two callee variables named
                // "i" from different nested scopes become "i" and "i_1".
                locals->addSymbol(copy);
                cloner.mapVar(v, copy);
            }
        }
    }
    NodeFactory nodes(cfg);
    const MathModes& modes = fCall->mathModes();
    Region* region = nodes.basicBlockRegion();
    for (unsigned i = 0; i < callee->numInputs(); ++i) {
        Var* param = cloner.mappedVar(callee->inputVar(i));
        // The inputs are assigned ahead of the body, so an actual value is evaluated once however
        // often the body reads the parameter.
        region->append(nodes.exprStmt(nodes.assignExpr(nodes.varExpr(param, modes), fCall->input(i), modes)));
    }
    Region* body = cloner.cloneBody(callee->cfg());
    if (body == nullptr) {
        return false;
    }
    region->append(body);
    // Builds new nodes on each use: the copy of the output variable is dereferenced to reach the
    // result.
    auto outputValue = [&](unsigned aIndex) {
        return nodes.derefExpr(nodes.varExpr(cloner.mappedVar(callee->outputVar(aIndex)), modes), modes);
    };
    if (MultiOutputCallExpr::isa(fCall)) {
        for (unsigned j = 0; j < callee->numOutputs(); ++j) {
            region->append(nodes.exprStmt(nodes.assignExpr(fCall->output(j), outputValue(j), modes)));
        }
    } else if (assigned && callee->numOutputs() > 0) {
        // Only output 0 can flow to the left side of an assignment. A bare call of a single-result
        // kind gets no assignment here, so its result is dropped.
        region->append(nodes.exprStmt(nodes.assignExpr(assign->lhs(), outputValue(0), modes)));
    }
    // The region is complete before it takes the statement's place, so the return for a missing
    // body comes while the call is still in the graph.
    cfg->replaceStmtWithRegion(stmt, region);
    if (fSweep) {
        cg_node_mark_for_deletion(fCall);
    }
    return true;
}

}  // namespace CG
