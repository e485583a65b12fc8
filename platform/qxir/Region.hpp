// Regions: detached single-entry single-exit fragments of a graph. Inserting a region splices
// its statements into the graph and uses it up; it still knows its entry and exit, so its
// statements can be walked afterwards.
#pragma once

#include <vector>

#include "qxir/CtxObject.hpp"

namespace CG {

class Cfg;
class Node;
class Stmt;
class SeseStmt;
class Edge;

class Region : public CtxObject {
public:
    enum Kind { BASIC_BLOCK, IF, WHILE, DO_WHILE, FOR };

    static bool isa(const Region* aRegion) { return aRegion != nullptr; }

    Kind kind() const { return fKind; }
    Cfg* cfg() const { return fCfg; }
    bool isEmpty() const { return fEntry == nullptr; }
    bool isUsedUp() const { return fUsedUp; }
    // First statement; null for an empty region.
    Stmt* entryStmt() const { return fEntry; }
    // The statement and out-port through which control leaves the region.
    Stmt* exitStmt() const { return fExitStmt; }
    unsigned exitPort() const { return fExitPort; }
    // The edge that leaves the region once it is part of a graph or another region; null before.
    Edge* exitEdge() const;
    // Every statement of the region, in creation order.
    const std::vector<Stmt*>& statements() const { return fStmts; }
    // The region's statements in graph order, each followed by its expression nodes in
    // pre-order, as the graph's node list holds them; also after the region was inserted.
    std::vector<Node*> nodesInOrder() const;

    // Appends a statement, or another region (which is used up), at the region's exit.
    void append(SeseStmt* aStmt);
    void append(Region* aRegion);
    void concatRegion(Region* aRegion) { append(aRegion); }

    Region(Cfg* aCfg, Kind aKind) : fCfg(aCfg), fKind(aKind) {}

private:
    friend class Cfg;
    friend class NodeFactory;
    // Builds the region from a fragment: entry statement, exit port and its statements.
    void setFragment(Stmt* aEntry, Stmt* aExitStmt, unsigned aExitPort, std::vector<Stmt*> aStmts);
    void appendStmts(const std::vector<Stmt*>& aStmts);

    Cfg* fCfg;
    Kind fKind;
    bool fUsedUp = false;
    Stmt* fEntry = nullptr;
    Stmt* fExitStmt = nullptr;
    unsigned fExitPort = 0;
    std::vector<Stmt*> fStmts;
};

// Kind-specific views; a region keeps the kind of the builder that made it.
#define CG_REGION_KIND(aClass, aKind)                                                         \
    class aClass : public Region {                                                            \
    public:                                                                                   \
        static bool isa(const Region* aRegion) { return aRegion != nullptr && aRegion->kind() == aKind; } \
        static aClass* cast(Region* aRegion) { return isa(aRegion) ? static_cast<aClass*>(aRegion) : nullptr; } \
        explicit aClass(Cfg* aCfg) : Region(aCfg, aKind) {}                                   \
    };

CG_REGION_KIND(BasicBlockRegion, BASIC_BLOCK)
CG_REGION_KIND(IfRegion, IF)
CG_REGION_KIND(WhileRegion, WHILE)
CG_REGION_KIND(DoWhileRegion, DO_WHILE)
CG_REGION_KIND(ForLoopRegion, FOR)

#undef CG_REGION_KIND

}  // namespace CG
