// Loop analysis of a function's graph: the loops of the graph (counted, while and do-while),
// each with its header statement, and for every statement the innermost loop that holds it.
#pragma once

#include <map>
#include <memory>
#include <vector>

namespace CG {

class Fcn;
class Stmt;

namespace analysis {

// One loop: its header (the ForEntryStmt of a counted loop, the head MergeStmt of a while or
// do-while loop), the statements of the loop (header included) and the loop around it.
class LoopDescriptor {
public:
    Stmt* header() const { return fHeader; }
    const std::vector<Stmt*>& statements() const { return fStmts; }
    LoopDescriptor* parent() const { return fParent; }
    bool contains(const Stmt* aStmt) const;

private:
    friend class LoopAnalyzer;
    Stmt* fHeader = nullptr;
    std::vector<Stmt*> fStmts;
    LoopDescriptor* fParent = nullptr;
};

class LoopAnalyzer {
public:
    explicit LoopAnalyzer(Fcn* aFcn) : fFcn(aFcn) {}

    // Finds the loops of the function's graph as it is now; a function without a graph has none.
    void analyzeLoops();
    // The innermost loop that holds the statement; null for a statement in no loop (or before
    // analyzeLoops).
    LoopDescriptor* getLoopDescriptor(const Stmt* aStmt) const;
    const std::vector<std::unique_ptr<LoopDescriptor>>& loops() const { return fLoops; }

private:
    Fcn* fFcn;
    std::vector<std::unique_ptr<LoopDescriptor>> fLoops;
    std::map<const Stmt*, LoopDescriptor*> fInnermost;
};

}  // namespace analysis
}  // namespace CG
