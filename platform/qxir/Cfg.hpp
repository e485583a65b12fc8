// A function's control-flow graph: entry and exit statements, edges, graph edits and the node
// list. The node list holds the statements in graph order (the order the printer shows them),
// each followed by its expression nodes in pre-order (parent before operands, operands left to
// right). It is rebuilt by firstNode() when the graph changed since the last rebuild, and by
// makeCompact(); removed nodes keep their links until then, so a walk may continue from a
// node that an edit removed.
#pragma once

#include <string>
#include <vector>

#include "qxir/CtxObject.hpp"

class CG_Ctx;

namespace CG {

class Fcn;
class Node;
class Stmt;
class SeseStmt;
class EntryStmt;
class ExitStmt;
class Edge;
class Region;
class AbstractCallExpr;
namespace structure {
class LiveSet;
}

class Cfg : public CtxObject {
public:
    Cfg(CG_Ctx* aCtx, Fcn* aFcn);

    Fcn* fcn() const { return fFcn; }
    CG_Ctx* ctx() const { return fCtx; }
    EntryStmt* entry() const { return fEntry; }
    ExitStmt* exit() const { return fExit; }
    // The edge that leaves the entry; inserting there puts a region first.
    Edge* startEdge() const;
    // The edge that enters the exit; inserting there puts a region last.
    Edge* endEdge() const;

    // Splices a region into an edge: the edge now enters the region, a new edge leaves it.
    void insertRegion(Edge* aEdge, Region* aRegion);
    void insertStmt(Edge* aEdge, SeseStmt* aStmt);
    // Inserts before a statement (on its first in-edge).
    void insertRegionBefore(Stmt* aStmt, Region* aRegion);
    // Takes a single-entry single-exit statement out; its neighbours are connected.
    void removeStmt(SeseStmt* aStmt);
    // Puts a region in the statement's place; an empty region removes the statement.
    void replaceStmtWithRegion(SeseStmt* aStmt, Region* aRegion);
    // Makes aOut end where aIn ends (same statement and in-port) and drops aIn; the statement
    // aOut entered loses that in-edge. Used to bypass statements that become unreachable.
    void connectToEdge(Edge* aOut, Edge* aIn);

    // Drops statements that no edge from the entry reaches (and their in-edges at merges),
    // joins that are left with one in-edge, and rebuilds the node list.
    void makeCompact();
    unsigned compactCount() const { return fCompactCount; }

    // First node of the node list (rebuilt first when the graph changed since the last build).
    Node* firstNode();
    // The call expressions of the node list, in its order (rebuilt with it): a walk over the
    // calls of an unchanged graph reads this list instead of every node.
    const std::vector<AbstractCallExpr*>& callSites();
    // The callee function of each call site (null where the callee is not a function constant),
    // side by side with callSites(): a question about the callees of an unchanged graph reads
    // one list instead of visiting each call.
    const std::vector<Fcn*>& callSiteCallees();
    // Statements reachable from the entry, in graph order.
    std::vector<Stmt*> statementsInOrder();
    // Whether the graph has one of the shapes the regions build; the fault otherwise.
    bool isStructured(std::string* aWhy = nullptr);

    // Every statement made for this graph, inserted or not.
    const std::vector<Stmt*>& allStatements() const { return fStmts; }
    // The graph changed since the node list was last built.
    bool isDirty() const { return fDirty; }
    void setDirty()
    {
        fDirty = true;
        fCompact = false;
    }

private:
    friend class Stmt;
    void registerStmt(Stmt* aStmt) { fStmts.push_back(aStmt); }
    // aLive: the live statements when the caller has just computed them (a compaction).
    void rebuildNodeList(const structure::LiveSet* aLive = nullptr);
    // Builds the node list from the statements in graph order.
    void listNodes(const std::vector<Stmt*>& aStmts);
    // Ends a compaction; aChanged: it changed the graph.
    void finishCompaction(bool aChanged, const structure::LiveSet* aLive);
    // The statements in graph order into aOut; aLive: the live statements when known.
    void statementsInOrder(const structure::LiveSet* aLive, std::vector<Stmt*>& aOut);
    Edge* newEdge(Stmt* aSource, unsigned aSourcePort, Stmt* aTarget, unsigned aTargetPort);
    void takeRegion(Region* aRegion);

    CG_Ctx* fCtx;
    Fcn* fFcn;
    EntryStmt* fEntry;
    ExitStmt* fExit;
    Node* fFirstNode = nullptr;
    std::vector<AbstractCallExpr*> fCallSites;
    std::vector<Fcn*> fCallSiteCallees;
    bool fDirty = true;
    // Nothing changed since the last compaction, which would then change nothing.
    bool fCompact = false;
    unsigned fCompactCount = 0;
    std::vector<Stmt*> fStmts;
};

// Compacts a graph (Cfg::makeCompact); a null graph is left alone.
void cg_cfg_make_compact(Cfg* aCfg);

}  // namespace CG
