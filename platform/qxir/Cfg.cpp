// Graph edits, compaction and the node list.
#include "qxir/Assert.hpp"
#include "qxir/Cfg.hpp"

#include <algorithm>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Structure.hpp"

namespace CG {

Cfg::Cfg(CG_Ctx* aCtx, Fcn* aFcn) : fCtx(aCtx), fFcn(aFcn), fEntry(nullptr), fExit(nullptr)
{
    fEntry = aCtx->create<EntryStmt>(this);
    fExit = aCtx->create<ExitStmt>(this);
    newEdge(fEntry, 0, fExit, 0);
    fEntry->fInGraph = true;
    fExit->fInGraph = true;
}

Edge* Cfg::startEdge() const { return fEntry->outEdge(0); }

Edge* Cfg::endEdge() const { return fExit->inEdge(0); }

Edge* Cfg::newEdge(Stmt* aSource, unsigned aSourcePort, Stmt* aTarget, unsigned aTargetPort)
{
    Edge* e = fCtx->create<Edge>(aSource, aSourcePort, aTarget, aTargetPort);
    aSource->fOut[aSourcePort] = e;
    aTarget->fIn[aTargetPort] = e;
    return e;
}

void Cfg::takeRegion(Region* aRegion)
{
    for (Stmt* s : aRegion->fStmts) {
        s->fInGraph = true;
    }
    aRegion->fUsedUp = true;
    setDirty();
}

namespace {
bool usableRegion(Cfg* aCfg, Region* aRegion)
{
    bool ok = aRegion != nullptr && !aRegion->isUsedUp() && aRegion->cfg() == aCfg;
    CG_ASSERT_TEXT(ok, "region is null, used up or of another graph");
    return ok;
}

bool usableEdge(Cfg* aCfg, Edge* aEdge)
{
    bool ok = aEdge != nullptr && aEdge->target() != nullptr && aEdge->source() != nullptr &&
              aEdge->target()->cfg() == aCfg && aEdge->target()->isInGraph();
    CG_ASSERT_TEXT(ok, "edge is not an edge of this graph");
    return ok;
}
}  // namespace

void Cfg::insertRegion(Edge* aEdge, Region* aRegion)
{
    if (!usableRegion(this, aRegion) || !usableEdge(this, aEdge)) {
        return;
    }
    if (aRegion->isEmpty()) {
        aRegion->fUsedUp = true;
        return;
    }
    Stmt* target = aEdge->fTarget;
    unsigned targetPort = aEdge->fTargetPort;
    aEdge->fTarget = aRegion->fEntry;
    aEdge->fTargetPort = 0;
    aRegion->fEntry->fIn[0] = aEdge;
    newEdge(aRegion->fExitStmt, aRegion->fExitPort, target, targetPort);
    takeRegion(aRegion);
}

void Cfg::insertStmt(Edge* aEdge, SeseStmt* aStmt)
{
    Region* r = fCtx->create<BasicBlockRegion>(this);
    r->append(aStmt);
    insertRegion(aEdge, r);
}

void Cfg::insertRegionBefore(Stmt* aStmt, Region* aRegion)
{
    CG_ASSERT_TEXT(aStmt != nullptr && aStmt->isInGraph(), "insertion before a statement outside the graph");
    if (aStmt != nullptr && aStmt->isInGraph()) {
        insertRegion(aStmt->inEdge(0), aRegion);
    }
}

void Cfg::removeStmt(SeseStmt* aStmt)
{
    bool ok = aStmt != nullptr && aStmt->cfg() == this && aStmt->isInGraph();
    CG_ASSERT_TEXT(ok, "removal of a statement that is not in this graph");
    if (!ok) {
        return;
    }
    Edge* in = aStmt->fIn[0];
    Edge* out = aStmt->fOut[0];
    Stmt* target = out->fTarget;
    unsigned targetPort = out->fTargetPort;
    in->fTarget = target;
    in->fTargetPort = targetPort;
    target->fIn[targetPort] = in;
    out->fSource = nullptr;
    out->fTarget = nullptr;
    aStmt->fIn[0] = nullptr;
    aStmt->fOut[0] = nullptr;
    aStmt->fInGraph = false;
    setDirty();
}

void Cfg::replaceStmtWithRegion(SeseStmt* aStmt, Region* aRegion)
{
    bool ok = aStmt != nullptr && aStmt->cfg() == this && aStmt->isInGraph();
    CG_ASSERT_TEXT(ok, "replacement of a statement that is not in this graph");
    if (!ok || !usableRegion(this, aRegion)) {
        return;
    }
    if (aRegion->isEmpty()) {
        aRegion->fUsedUp = true;
        removeStmt(aStmt);
        return;
    }
    Edge* in = aStmt->fIn[0];
    Edge* out = aStmt->fOut[0];
    in->fTarget = aRegion->fEntry;
    in->fTargetPort = 0;
    aRegion->fEntry->fIn[0] = in;
    out->fSource = aRegion->fExitStmt;
    out->fSourcePort = aRegion->fExitPort;
    aRegion->fExitStmt->fOut[aRegion->fExitPort] = out;
    aStmt->fIn[0] = nullptr;
    aStmt->fOut[0] = nullptr;
    aStmt->fInGraph = false;
    takeRegion(aRegion);
}

void Cfg::connectToEdge(Edge* aOut, Edge* aIn)
{
    bool ok = aOut != nullptr && aIn != nullptr && aOut != aIn && aOut->fTarget != nullptr && aIn->fTarget != nullptr &&
              aIn->fSource != nullptr;
    CG_ASSERT_TEXT(ok, "connection of edges that are not in this graph");
    if (!ok) {
        return;
    }
    Stmt* oldTarget = aOut->fTarget;
    oldTarget->fIn[aOut->fTargetPort] = nullptr;
    aOut->fTarget = aIn->fTarget;
    aOut->fTargetPort = aIn->fTargetPort;
    aIn->fTarget->fIn[aIn->fTargetPort] = aOut;
    aIn->fSource->fOut[aIn->fSourcePort] = nullptr;
    aIn->fSource = nullptr;
    aIn->fTarget = nullptr;
    setDirty();
}

namespace {
bool straightLine(EntryStmt* aEntry, ExitStmt* aExit, std::vector<Stmt*>& aOut);
}  // namespace

void Cfg::makeCompact()
{
    if (fCompact) {
        ++fCompactCount;
        return;
    }
    // Marked statements still in the graph go (removing one may register statements: the walk
    // covers those present when it began).
    auto marked = [](Stmt* aStmt) { return aStmt->isMarkedForDeletion() && aStmt->fInGraph && SeseStmt::isa(aStmt); };
    if (std::any_of(fStmts.begin(), fStmts.end(), marked)) {
        for (Stmt* s : std::vector<Stmt*>(fStmts)) {
            if (marked(s)) {
                removeStmt(SeseStmt::cast(s));
            }
        }
    }
    // A straight line of expression statements and comments holds no merge: the statements
    // off the line leave the graph, and the line, which the node list holds, stays as it is.
    std::vector<Stmt*>& line = fCtx->scratch().stmts;
    line.clear();
    if (straightLine(fEntry, fExit, line)) {
        for (Stmt* s : fStmts) {
            if (s != fEntry && s != fExit) {
                s->fInGraph = false;
            }
        }
        for (Stmt* s : line) {
            s->fInGraph = true;
        }
        // An edited line is listed from the statements just walked.
        if (fDirty) {
            listNodes(line);
        }
        finishCompaction(false, nullptr);
        return;
    }
    // Unreachable statements leave the graph, and merges lose their in-edges from them.
    structure::LiveSet live = structure::reachableFrom(fEntry);
    bool changed = false;
    for (Stmt* s : fStmts) {
        if (!s->fInGraph || live.count(s) != 0) {
            continue;
        }
        s->fInGraph = false;
        changed = true;
        for (Edge*& e : s->fOut) {
            if (e == nullptr || e->fTarget == nullptr) {
                continue;
            }
            Stmt* t = e->fTarget;
            if (live.count(t) != 0 && t->kind() == Stmt::MERGE) {
                unsigned port = e->fTargetPort;
                t->fIn.erase(port);
                for (unsigned i = port; i < t->fIn.size(); ++i) {
                    if (t->fIn[i] != nullptr) {
                        t->fIn[i]->fTargetPort = i;
                    }
                }
            }
        }
    }
    // Joins left with one in-edge are passed through.
    for (Stmt* s : fStmts) {
        MergeStmt* m = MergeStmt::cast(s);
        if (m == nullptr || !m->fInGraph || m->role() != MergeStmt::JOIN || m->fIn.size() != 1 ||
            m->fIn[0] == nullptr || m->fOut[0] == nullptr) {
            continue;
        }
        Edge* in = m->fIn[0];
        Edge* out = m->fOut[0];
        in->fTarget = out->fTarget;
        in->fTargetPort = out->fTargetPort;
        out->fTarget->fIn[out->fTargetPort] = in;
        out->fSource = out->fTarget = nullptr;
        m->fIn[0] = nullptr;
        m->fOut[0] = nullptr;
        m->fInGraph = false;
        changed = true;
    }
    // Passing joins through leaves every other statement's reachability as it was.
    finishCompaction(changed, &live);
}

void Cfg::finishCompaction(bool aChanged, const structure::LiveSet* aLive)
{
    // A node list built since the last edit stays right when compaction changed nothing.
    if (aChanged || fDirty) {
        rebuildNodeList(aLive);
    }
    fCompact = true;
    ++fCompactCount;
}

namespace {
void appendPreOrder(Expr* aExpr, std::vector<Node*>& aOut)
{
    if (aExpr == nullptr) {
        return;
    }
    aOut.push_back(aExpr);
    for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
        appendPreOrder(aExpr->operand(i), aOut);
    }
}
}  // namespace

namespace {
// The statements of a graph that is one straight line of expression statements and comments
// (each entered and left by one edge), in order; false for any other shape. That is the order
// the structured walk gives such a graph, at a fraction of its cost.
bool straightLine(EntryStmt* aEntry, ExitStmt* aExit, std::vector<Stmt*>& aOut)
{
    for (Stmt* s = aEntry->successor(0); s != aExit; s = s->successor(0)) {
        bool plain = s != nullptr && (s->kind() == Stmt::EXPR_STMT || s->kind() == Stmt::COMMENT) &&
                     s->numInEdges() == 1 && s->numOutEdges() == 1 && s->inEdge(0) != nullptr;
        if (!plain) {
            aOut.clear();
            return false;
        }
        aOut.push_back(s);
    }
    return true;
}
}  // namespace

std::vector<Stmt*> Cfg::statementsInOrder()
{
    std::vector<Stmt*> stmts;
    statementsInOrder(nullptr, stmts);
    return stmts;
}

void Cfg::statementsInOrder(const structure::LiveSet* aLive, std::vector<Stmt*>& stmts)
{
    stmts.clear();
    if (straightLine(fEntry, fExit, stmts)) {
        return;
    }
    structure::LiveSet computed;
    if (aLive == nullptr) {
        computed = structure::reachableFrom(fEntry);
        aLive = &computed;
    }
    if (structure::structuredStatementsFrom(fEntry->successor(0), nullptr, *aLive, stmts)) {
        return;
    }
    // An unstructured graph: depth-first order, each statement once.
    std::vector<Stmt*> work{fEntry->successor(0)};
    structure::LiveSet seen;
    while (!work.empty()) {
        Stmt* s = work.back();
        work.pop_back();
        if (s == nullptr || s == fExit || !seen.insert(s).second) {
            continue;
        }
        stmts.push_back(s);
        for (unsigned i = s->numOutEdges(); i-- > 0;) {
            work.push_back(s->successor(i));
        }
    }
}

void Cfg::rebuildNodeList(const structure::LiveSet* aLive)
{
    // The scratch lists keep their room from one rebuild to the next (a rebuild never starts
    // another).
    std::vector<Stmt*>& stmts = fCtx->scratch().stmts;
    statementsInOrder(aLive, stmts);
    listNodes(stmts);
}

void Cfg::listNodes(const std::vector<Stmt*>& aStmts)
{
    std::vector<Node*>& nodes = fCtx->scratch().nodes;
    nodes.clear();
    for (Stmt* s : aStmts) {
        nodes.push_back(s);
        appendPreOrder(s->expression(), nodes);
    }
    fCallSites.clear();
    fCallSiteCallees.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->fNext = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
        if (AbstractCallExpr* call = AbstractCallExpr::cast(nodes[i])) {
            fCallSites.push_back(call);
            fCallSiteCallees.push_back(call->calleeFcn());
        }
    }
    fFirstNode = nodes.empty() ? nullptr : nodes.front();
    fDirty = false;
}

Node* Cfg::firstNode()
{
    if (fDirty) {
        rebuildNodeList();
    }
    return fFirstNode;
}

const std::vector<AbstractCallExpr*>& Cfg::callSites()
{
    if (fDirty) {
        rebuildNodeList();
    }
    return fCallSites;
}

const std::vector<Fcn*>& Cfg::callSiteCallees()
{
    if (fDirty) {
        rebuildNodeList();
    }
    return fCallSiteCallees;
}

bool Cfg::isStructured(std::string* aWhy)
{
    structure::LiveSet live = structure::reachableFrom(fEntry);
    structure::Result r = structure::structureFrom(fEntry->successor(0), nullptr, live);
    if (!r.ok && aWhy != nullptr) {
        *aWhy = r.error;
    }
    return r.ok;
}

void cg_cfg_make_compact(Cfg* aCfg)
{
    if (aCfg != nullptr) {
        aCfg->makeCompact();
    }
}

}  // namespace CG
