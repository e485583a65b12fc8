// Statements of a control-flow graph and the edges between them. A graph is built only from
// single-entry single-exit regions: if = IfStmt -> branches -> MergeStmt (join); while =
// MergeStmt (head) -> IfStmt (test) -> body -> back edge to the head; do-while = MergeStmt
// (head) -> body -> IfStmt (test) -> back edge; for = ForEntryStmt with its body. An IfStmt's
// out-edge 0 is taken when its condition is false, out-edge 1 when it is true.
#pragma once

#include <vector>

#include "qxir/Node.hpp"
#include "qxir/PtrList.hpp"

namespace CG {

class Expr;
class Stmt;
class Var;

// A directed edge from an out-port of one statement to an in-port of another.
class Edge : public CtxObject {
public:
    Stmt* source() const { return fSource; }
    unsigned sourcePort() const { return fSourcePort; }
    Stmt* target() const { return fTarget; }
    unsigned targetPort() const { return fTargetPort; }

    Edge(Stmt* aSource, unsigned aSourcePort, Stmt* aTarget, unsigned aTargetPort)
        : fSource(aSource), fSourcePort(aSourcePort), fTarget(aTarget), fTargetPort(aTargetPort)
    {
    }

private:
    friend class Cfg;
    friend class Region;
    Stmt* fSource;
    unsigned fSourcePort;
    Stmt* fTarget;
    unsigned fTargetPort;
};

// A statement's in- or out-edges by port.
using EdgePorts = PtrList<Edge>;

class Stmt : public Node {
public:
    enum Kind { ENTRY, EXIT, EXPR_STMT, COMMENT, IF, MERGE, FOR_ENTRY };

    static bool isa(const Node* aNode) { return aNode != nullptr && aNode->isStmt(); }
    static Stmt* cast(Node* aNode) { return isa(aNode) ? static_cast<Stmt*>(aNode) : nullptr; }

    Kind kind() const { return fKind; }
    unsigned numInEdges() const { return static_cast<unsigned>(fIn.size()); }
    unsigned numOutEdges() const { return static_cast<unsigned>(fOut.size()); }
    Edge* inEdge(unsigned aIndex) const { return aIndex < fIn.size() ? fIn[aIndex] : nullptr; }
    Edge* outEdge(unsigned aIndex) const { return aIndex < fOut.size() ? fOut[aIndex] : nullptr; }
    Stmt* successor(unsigned aIndex) const;
    Stmt* predecessor(unsigned aIndex) const;

    // The statement is part of its graph (inserted and neither removed nor compacted away).
    bool isInGraph() const { return fInGraph; }

    // The statement's expression slot: an ExprStmt's expression, an IfStmt's condition, a
    // ForEntryStmt's last value; null for the others.
    Expr* expression() const { return fExpr; }
    void setExpression(Expr* aExpr);

protected:
    Stmt(Cfg* aCfg, Kind aKind, unsigned aNumIn, unsigned aNumOut);

private:
    friend class Cfg;
    friend class Region;
    friend class Expr;
    friend class NodeFactory;
    Kind fKind;
    EdgePorts fIn;
    EdgePorts fOut;
    bool fInGraph = false;
    Expr* fExpr = nullptr;
};

#define CG_STMT_CASTS(aClass, aTest)                                                       \
    static bool isa(const Node* aNode)                                                     \
    {                                                                                      \
        if (aNode == nullptr || !aNode->isStmt()) return false;                            \
        const Stmt* s = static_cast<const Stmt*>(aNode);                                   \
        return (aTest);                                                                    \
    }                                                                                      \
    static aClass* cast(Node* aNode) { return isa(aNode) ? static_cast<aClass*>(aNode) : nullptr; } \
    static const aClass* cast(const Node* aNode) { return isa(aNode) ? static_cast<const aClass*>(aNode) : nullptr; }

class EntryStmt : public Stmt {
public:
    CG_STMT_CASTS(EntryStmt, s->kind() == ENTRY)
    explicit EntryStmt(Cfg* aCfg) : Stmt(aCfg, ENTRY, 0, 1) {}
};

class ExitStmt : public Stmt {
public:
    CG_STMT_CASTS(ExitStmt, s->kind() == EXIT)
    explicit ExitStmt(Cfg* aCfg) : Stmt(aCfg, EXIT, 1, 0) {}
};

// A single-entry single-exit statement.
class SeseStmt : public Stmt {
public:
    CG_STMT_CASTS(SeseStmt, s->kind() == EXPR_STMT || s->kind() == COMMENT)

protected:
    SeseStmt(Cfg* aCfg, Kind aKind) : Stmt(aCfg, aKind, 1, 1) {}
};

class ExprStmt : public SeseStmt {
public:
    CG_STMT_CASTS(ExprStmt, s->kind() == EXPR_STMT)
    ExprStmt(Cfg* aCfg, Expr* aExpr) : SeseStmt(aCfg, EXPR_STMT) { setExpression(aExpr); }
    Expr* expr() const { return expression(); }
};

class CommentStmt : public SeseStmt {
public:
    CG_STMT_CASTS(CommentStmt, s->kind() == COMMENT)
    CommentStmt(Cfg* aCfg, const char* aText) : SeseStmt(aCfg, COMMENT), fText(aText) {}
    const char* text() const { return fText; }

private:
    const char* fText;
};

class IfStmt : public Stmt {
public:
    // The shape the statement belongs to.
    enum Role { BRANCH, WHILE_TEST, DO_WHILE_TEST };
    CG_STMT_CASTS(IfStmt, s->kind() == IF)
    IfStmt(Cfg* aCfg, Expr* aCondition, Role aRole) : Stmt(aCfg, IF, 1, 2), fRole(aRole) { setExpression(aCondition); }
    Expr* condition() const { return expression(); }
    void setCondition(Expr* aCondition) { setExpression(aCondition); }
    Role role() const { return fRole; }
    Edge* falseEdge() const { return outEdge(0); }
    Edge* trueEdge() const { return outEdge(1); }

private:
    Role fRole;
};

class MergeStmt : public Stmt {
public:
    // JOIN ends an if; the heads start loops (in-edge 0 enters, in-edge 1 is the back edge).
    enum Role { JOIN, WHILE_HEAD, DO_WHILE_HEAD };
    CG_STMT_CASTS(MergeStmt, s->kind() == MERGE)
    MergeStmt(Cfg* aCfg, Role aRole, unsigned aNumIn) : Stmt(aCfg, MERGE, aNumIn, 1), fRole(aRole) {}
    Role role() const { return fRole; }
    Edge* firstEdge() const { return inEdge(0); }

private:
    Role fRole;
};

// Head of a counted loop: the index runs from 0 to the last value inclusive. In-edge 0 enters
// the loop (the last value is evaluated once there), in-edge 1 is the back edge; out-edge 0
// enters the body, out-edge 1 leaves the loop.
class ForEntryStmt : public Stmt {
public:
    CG_STMT_CASTS(ForEntryStmt, s->kind() == FOR_ENTRY)
    ForEntryStmt(Cfg* aCfg, Var* aIndex, Expr* aLast) : Stmt(aCfg, FOR_ENTRY, 2, 2), fIndex(aIndex)
    {
        setExpression(aLast);
    }
    Var* indexVar() const { return fIndex; }
    Expr* lastExpr() const { return expression(); }
    Edge* loopEntryEdge() const { return inEdge(0); }
    Edge* backEdge() const { return inEdge(1); }
    Edge* bodyEdge() const { return outEdge(0); }
    Edge* exitEdge() const { return outEdge(1); }

private:
    Var* fIndex;
};

#undef CG_STMT_CASTS

}  // namespace CG
