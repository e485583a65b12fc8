// The verifier.
#include "qxir/Verifier.hpp"

#include <cstring>
#include <string>
#include <unordered_set>

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Structure.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeChecker.hpp"

namespace CG {

namespace {

// Expressions are shown to the interpreter's depth limit, so that the text of any node takes
// bounded stack.
std::string nodeText(const Node* aNode, unsigned aLevels = Interpreter::MAX_EXPR_DEPTH)
{
    // Faults of the graph as a whole, such as an unreachable exit, are raised with a null node.
    if (aNode == nullptr) {
        return "the graph";
    }
    if (aNode->isStmt()) {
        return "statement `" + Printer::printStmt(static_cast<const Stmt*>(aNode), aLevels) + "`";
    }
    const Expr* e = static_cast<const Expr*>(aNode);
    return std::string("expression `") + Printer::printExpr(e, aLevels) + "` (" + opName(e->op()) + ")";
}

// Two symbols of one name in a scope, unless each keeps its name there by design (callees,
// extern declarations).
void checkNames(const Scope* aScope, const char* aOwner, std::vector<VerifierIssue>& aIssues)
{
    // The loop meets every symbol of a repeated name, so names already reported are remembered.
    // Three symbols named x that may not share it give one issue, "3 symbols named x", not three.
    std::unordered_set<std::string> reported;
    for (const Symbol* s : aScope->symbols()) {
        if (s->name() == nullptr || aScope->numNamed(s->name()) < 2 || reported.count(s->name()) != 0) {
            continue;
        }
        // Stays true only while every symbol of this name keeps its name in the scope. A single
        // one that does not turns the whole group into an issue.
        bool shared = true;
        for (const Symbol* t : aScope->symbols()) {
            if (t->name() != nullptr && std::strcmp(t->name(), s->name()) == 0) {
                shared = shared && aScope->keepsItsName(t);
            }
        }
        if (!shared) {
            reported.insert(s->name());
            aIssues.push_back(VerifierIssue{nullptr, std::string(aOwner ? aOwner : "<unnamed>") + ": " +
                                                         std::to_string(aScope->numNamed(s->name())) +
                                                         " symbols named " + s->name()});
        }
    }
}

// Checks one function and appends to the caller's list, which must outlive the object. The sets of
// seen nodes and too-deep statements fill up during run(), so each function gets a new object.
class FcnVerifier {
public:
    FcnVerifier(const Fcn* aFcn, std::vector<VerifierIssue>& aIssues)
        : fFcn(aFcn), fCfg(aFcn->cfg()), fIssues(aIssues), fChecker(aFcn->ctx())
    {
    }

    void run()
    {
        // Names come before the graph test, so a function without a graph still has its locals
        // checked.
        if (fFcn->localScope() != nullptr) {
            checkNames(fFcn->localScope(), fFcn->name(), fIssues);
        }
        if (fCfg == nullptr) {
            return;
        }
        structure::LiveSet live = structure::reachableFrom(fCfg->entry());
        // Removed statements that an edge of the graph still reaches; what lies behind them is
        // not checked, and the faults it causes (an unreachable exit, a broken shape) follow
        // from this one.
        bool reachesRemoved = false;
        for (const Stmt* s : const_cast<Cfg*>(fCfg)->statementsInOrder()) {
            if (s->isInGraph()) {
                continue;
            }
            for (unsigned i = 0; i < s->numInEdges(); ++i) {
                const Edge* e = s->inEdge(i);
                const Stmt* from = e ? e->source() : nullptr;
                // Only a source that is itself in the graph and reachable from the entry counts.
                // Edges between removed statements, or from unreachable ones, raise nothing here.
                if (from != nullptr && from->isInGraph() && live.count(from) != 0) {
                    issue(s, "an edge from " + nodeText(from) + " reaches this removed statement");
                    reachesRemoved = true;
                }
            }
        }
        for (const Stmt* s : const_cast<Cfg*>(fCfg)->statementsInOrder()) {
            if (s->isInGraph()) {
                checkStmt(s);
            }
        }
        // The per-statement checks above have still run. Only the two whole-graph checks below are
        // skipped.
        if (reachesRemoved) {
            return;
        }
        if (live.count(fCfg->exit()) == 0) {
            issue(nullptr, "the exit is not reachable from the entry");
        }
        std::string why;
        if (!const_cast<Cfg*>(fCfg)->isStructured(&why)) {
            issue(nullptr, "the graph is not structured: " + why);
        }
    }

private:
    // aLevels limits how deep the node is printed, not how deep it is checked.
    void issue(const Node* aNode, const std::string& aFault, unsigned aLevels = Interpreter::MAX_EXPR_DEPTH)
    {
        fIssues.push_back(VerifierIssue{aNode, std::string(fFcn->name() ? fFcn->name() : "<unnamed>") + ": " +
                                                   nodeText(aNode, aLevels) + ": " + aFault});
    }

    // An edge is recorded at both ends, so it is followed there and back: the edge in out-port 1
    // must name this statement as source and 1 as source port, and the target must hold the same
    // edge at its target port. The second loop does the same from the other end, which also finds
    // an in-edge that its source does not hold.
    void checkEdges(const Stmt* aStmt)
    {
        for (unsigned i = 0; i < aStmt->numOutEdges(); ++i) {
            const Edge* e = aStmt->outEdge(i);
            // This test has to come first, as the next one follows the target.
            if (e == nullptr || e->target() == nullptr) {
                issue(aStmt, "out-edge " + std::to_string(i) + " is not connected");
            } else if (e->source() != aStmt || e->sourcePort() != i || e->target()->inEdge(e->targetPort()) != e) {
                issue(aStmt, "out-edge " + std::to_string(i) + " is inconsistent with its target");
            }
        }
        for (unsigned i = 0; i < aStmt->numInEdges(); ++i) {
            const Edge* e = aStmt->inEdge(i);
            if (e == nullptr) {
                issue(aStmt, "in-edge " + std::to_string(i) + " is not connected");
            } else if (e->target() != aStmt || e->targetPort() != i ||
                       (e->source() != nullptr && e->source()->outEdge(e->sourcePort()) != e)) {
                issue(aStmt, "in-edge " + std::to_string(i) + " is inconsistent with its source");
            }
        }
    }

    void checkVar(const Node* aNode, const Var* aVar)
    {
        if (aVar == nullptr) {
            issue(aNode, "no variable");
            return;
        }
        // A variable with no owner function passes this test and then only needs a scope. For one
        // owned by another function, only the foreign owner is reported.
        if (aVar->ownerFcn() != nullptr && aVar->ownerFcn() != fFcn) {
            const Fcn* owner = aVar->ownerFcn();
            issue(aNode, std::string("uses the variable ") + (aVar->name() ? aVar->name() : "?") + " of the function " +
                             (owner->name() ? owner->name() : "<unnamed>"));
        } else if (aVar->scope() == nullptr) {
            issue(aNode, std::string("uses the variable ") + (aVar->name() ? aVar->name() : "?") +
                             ", which is in no scope");
        }
    }

    void checkStmt(const Stmt* aStmt)
    {
        // Nothing more is checked for such a statement: its expression would be measured against
        // this function's graph and could repeat the same fault for each node.
        if (aStmt->cfg() != fCfg) {
            issue(aStmt, "a statement of another graph");
            return;
        }
        if (aStmt->isMarkedForDeletion()) {
            issue(aStmt, "a statement marked for deletion is reachable");
        }
        checkEdges(aStmt);
        const Expr* e = aStmt->expression();
        switch (aStmt->kind()) {
        case Stmt::EXPR_STMT:
            if (e == nullptr) {
                issue(aStmt, "an expression statement without expression");
            }
            break;
        case Stmt::IF:
            if (e == nullptr) {
                issue(aStmt, "an if without condition");
            } else if (!NumericType::isa(e->type())) {
                issue(aStmt, std::string("a condition of type ") + (e->type() ? e->type()->name() : "<none>"));
            }
            break;
        case Stmt::FOR_ENTRY: {
            const ForEntryStmt* f = ForEntryStmt::cast(aStmt);
            checkVar(aStmt, f->indexVar());
            if (e == nullptr) {
                // The chain gives at most one of these three issues per loop: with a double index
                // and a double last value, only the index is reported. A null index variable is
                // left to checkVar above, which has already reported it.
                issue(aStmt, "a for loop without last value");
            } else if (f->indexVar() != nullptr && !CoreDomainTypeChecker::isIntegerLike(f->indexVar()->type())) {
                issue(aStmt, "a loop index that is not an integer");
            } else if (!CoreDomainTypeChecker::isIntegerLike(e->type())) {
                issue(aStmt, "a loop's last value that is not an integer");
            }
            break;
        }
        // Other kinds have no rule of their own here, but an expression they carry is still
        // checked below.
        default:
            break;
        }
        if (e != nullptr) {
            // The top expression has the statement as its parent; deeper nodes have the expression
            // above them, which checkExpr tests.
            if (e->parent() != aStmt) {
                issue(aStmt, "its expression does not name it as parent");
            }
            checkExpr(e, 1, aStmt);
        }
    }

    // aDepth: the operand level of aExpr in its statement's tree, 1 at the top. What lies
    // deeper than the interpreter's limit is not checked.
    void checkExpr(const Expr* aExpr, unsigned aDepth, const Stmt* aRoot)
    {
        // Tested before anything else, which bounds the recursion. A node at level MAX_EXPR_DEPTH
        // is checked in full, while its operands, one level further down, stop here.
        if (aDepth > Interpreter::MAX_EXPR_DEPTH) {
            // Many branches of one tree can pass the limit; the set keeps this to one issue per
            // statement. Printing just 3 levels keeps the text of such a tree short.
            if (fTooDeep.insert(aRoot).second) {
                issue(aRoot,
                      "an expression nested deeper than " + std::to_string(Interpreter::MAX_EXPR_DEPTH) + " levels", 3);
            }
            return;
        }
        // The set spans all statements of the function, so a node shared by two statements is
        // found as well as one used twice in a tree. Returning here keeps the faults of the shared
        // subtree from being listed again.
        if (!fSeen.insert(aExpr).second) {
            issue(aExpr, "an expression node that appears twice");
            return;
        }
        if (aExpr->cfg() != fCfg) {
            issue(aExpr, "an expression node of another graph");
        }
        if (aExpr->isMarkedForDeletion()) {
            issue(aExpr, "a node marked for deletion is still in the graph");
        }
        std::string fault = fChecker.check(aExpr);
        // A type fault does not end the walk, so faults in the operands are reported in the same
        // run.
        if (!fault.empty()) {
            issue(aExpr, fault);
        }
        if (aExpr->op() == OP_VAR) {
            checkVar(aExpr, aExpr->var());
        }
        if (aExpr->op() == OP_CONST) {
            const Fcn* f = Fcn::cast(aExpr->constant());
            if (f != nullptr && f->isDestroyed() && !AbstractCallExpr::isa(aExpr->parent())) {
                issue(aExpr, std::string("refers to the destroyed function ") + (f->name() ? f->name() : "?"));
            }
        }
        for (unsigned i = 0; i < aExpr->numOperands(); ++i) {
            const Expr* child = aExpr->operand(i);
            if (child == nullptr) {
                continue;
            }
            // A wrong parent is reported on the child, and the child is still checked with its
            // subtree.
            if (child->parent() != aExpr) {
                issue(child, "does not name its parent");
            }
            checkExpr(child, aDepth + 1, aRoot);
        }
    }

    const Fcn* fFcn;
    const Cfg* fCfg;
    std::vector<VerifierIssue>& fIssues;
    CoreDomainTypeChecker fChecker;
    std::unordered_set<const Expr*> fSeen;
    std::unordered_set<const Stmt*> fTooDeep;
};

}  // namespace

std::vector<VerifierIssue> Verifier::verify(const Fcn* aFcn)
{
    std::vector<VerifierIssue> issues;
    // A null function gives an empty list, the same result as a function without faults.
    if (aFcn != nullptr) {
        FcnVerifier(aFcn, issues).run();
    }
    return issues;
}

std::vector<VerifierIssue> Verifier::verify(const Scope* aScope)
{
    std::vector<VerifierIssue> issues;
    if (aScope == nullptr) {
        return issues;
    }
    // The scope's own symbols are compared here. Each function found below then compares its local
    // scope in run(), and all issues land in one list, the scope's first.
    checkNames(aScope, aScope->name(), issues);
    for (Symbol* s : aScope->symbols()) {
        if (const Fcn* f = Fcn::cast(s)) {
            FcnVerifier(f, issues).run();
        }
    }
    return issues;
}

std::string Verifier::report(const std::vector<VerifierIssue>& aIssues)
{
    std::string text;
    for (const VerifierIssue& i : aIssues) {
        text += i.message + "\n";
    }
    return text;
}

}  // namespace CG
