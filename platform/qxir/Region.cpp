// Region fragments: appending statements and regions.
#include "qxir/Assert.hpp"
#include "qxir/Region.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Structure.hpp"

namespace CG {

Edge* Region::exitEdge() const { return fExitStmt ? fExitStmt->outEdge(fExitPort) : nullptr; }

void Region::setFragment(Stmt* aEntry, Stmt* aExitStmt, unsigned aExitPort, std::vector<Stmt*> aStmts)
{
    fEntry = aEntry;
    fExitStmt = aExitStmt;
    fExitPort = aExitPort;
    fStmts = std::move(aStmts);
}

void Region::appendStmts(const std::vector<Stmt*>& aStmts) { fStmts.insert(fStmts.end(), aStmts.begin(), aStmts.end()); }

void Region::append(SeseStmt* aStmt)
{
    CG_ASSERT_TEXT(!fUsedUp, "append to a region that was used up");
    CG_ASSERT_TEXT(aStmt != nullptr && aStmt->cfg() == fCfg, "append of a statement of another graph");
    CG_ASSERT_TEXT(aStmt == nullptr || (!aStmt->isInGraph() && aStmt->inEdge(0) == nullptr),
                   "append of a statement that is already placed");
    if (fUsedUp || aStmt == nullptr || aStmt->cfg() != fCfg || aStmt->isInGraph() || aStmt->inEdge(0) != nullptr) {
        return;
    }
    if (fEntry == nullptr) {
        fEntry = aStmt;
    } else {
        Edge* e = fCfg->ctx()->create<Edge>(fExitStmt, fExitPort, aStmt, 0);
        fExitStmt->fOut[fExitPort] = e;
        aStmt->fIn[0] = e;
    }
    fExitStmt = aStmt;
    fExitPort = 0;
    fStmts.push_back(aStmt);
}

void Region::append(Region* aRegion)
{
    CG_ASSERT_TEXT(!fUsedUp, "append to a region that was used up");
    CG_ASSERT_TEXT(aRegion != nullptr && aRegion != this && !aRegion->fUsedUp && aRegion->fCfg == fCfg,
                   "append of a region that is used up or of another graph");
    if (fUsedUp || aRegion == nullptr || aRegion == this || aRegion->fUsedUp || aRegion->fCfg != fCfg) {
        return;
    }
    aRegion->fUsedUp = true;
    if (aRegion->fEntry == nullptr) {
        return;
    }
    if (fEntry == nullptr) {
        fEntry = aRegion->fEntry;
    } else {
        Edge* e = fCfg->ctx()->create<Edge>(fExitStmt, fExitPort, aRegion->fEntry, 0);
        fExitStmt->fOut[fExitPort] = e;
        aRegion->fEntry->fIn[0] = e;
    }
    fExitStmt = aRegion->fExitStmt;
    fExitPort = aRegion->fExitPort;
    appendStmts(aRegion->fStmts);
}

namespace {
void appendTree(Expr* aExpr, std::vector<Node*>& aOut)
{
    if (aExpr == nullptr) {
        return;
    }
    aOut.push_back(aExpr);
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        appendTree(aExpr->operand(i), aOut);
    }
}
}  // namespace

std::vector<Node*> Region::nodesInOrder() const
{
    std::vector<Node*> nodes;
    if (fEntry == nullptr) {
        return nodes;
    }
    structure::LiveSet live = structure::reachableFrom(fEntry);
    std::vector<Stmt*> stmts;
    if (!structure::structuredStatementsFrom(fEntry, exitEdge(), live, stmts)) {
        stmts = fStmts;
    }
    for (Stmt* s : stmts) {
        nodes.push_back(s);
        appendTree(s->expression(), nodes);
    }
    return nodes;
}

}  // namespace CG
