// Base of statements and expressions: the graph a node was made for, its link in the graph's
// node list, its source location and source tag.
#pragma once

#include "qxir/CtxObject.hpp"
#include "qxir/SourceLoc.hpp"

class CG_Ctx;

namespace CG {

class Cfg;
class Fcn;

class Node : public CtxObject {
public:
    bool isStmt() const { return fIsStmt; }
    bool isExpr() const { return !fIsStmt; }
    // The graph the node was made for; nodes never move between graphs.
    Cfg* cfg() const { return fCfg; }
    Fcn* fcn() const;
    CG_Ctx* ctx() const;

    // The node after this one in the graph's node list as of the list's last rebuild (see
    // Cfg::firstNode). Removed nodes keep their link until the next rebuild.
    Node* nextNode() const { return fNext; }

    const SourceLoc& sourceLoc() const { return fLoc; }
    void setSourceLoc(const SourceLoc& aLoc) { fLoc = aLoc; }
    // Source tag of the modelled element the node came from (0: none).
    int tag() const { return fTag; }
    void setTag(int aTag) { fTag = aTag; }

    bool isMarkedForDeletion() const { return fMarked; }
    void markForDeletion() { fMarked = true; }

    // Creation order within the context; stable across runs.
    unsigned serial() const { return fSerial; }

protected:
    Node(Cfg* aCfg, bool aIsStmt);

private:
    friend class Cfg;
    // Pointers first and the flags last, so a derived node's small fields fill the tail.
    Cfg* fCfg;
    Node* fNext = nullptr;
    SourceLoc fLoc;
    int fTag = 0;
    unsigned fSerial;
    bool fIsStmt;
    bool fMarked = false;
};

// Marks a node; makeCompact drops marked statements and detached nodes from the node list.
void cg_node_mark_for_deletion(Node* aNode);

}  // namespace CG
