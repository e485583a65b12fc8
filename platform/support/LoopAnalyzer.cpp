// Loops found from their back edges: a loop holds its header and every statement from which
// the back edge's source is reached without passing the header.
#include "support/LoopAnalyzer.hpp"

#include <algorithm>
#include <set>

#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"

namespace CG {
namespace analysis {

bool LoopDescriptor::contains(const Stmt* aStmt) const
{
    return std::find(fStmts.begin(), fStmts.end(), aStmt) != fStmts.end();
}

namespace {

// The back edge of a loop header, or null when the statement heads no loop.
Edge* backEdgeOf(Stmt* aStmt)
{
    if (ForEntryStmt* f = ForEntryStmt::cast(aStmt)) {
        return f->backEdge();
    }
    MergeStmt* m = MergeStmt::cast(aStmt);
    if (m != nullptr && m->role() != MergeStmt::JOIN) {
        return m->inEdge(1);
    }
    return nullptr;
}

}  // namespace

void LoopAnalyzer::analyzeLoops()
{
    fLoops.clear();
    fInnermost.clear();
    if (fFcn == nullptr || fFcn->cfg() == nullptr) {
        return;
    }
    std::vector<Stmt*> stmts = fFcn->cfg()->statementsInOrder();
    for (Stmt* header : stmts) {
        Edge* back = backEdgeOf(header);
        if (back == nullptr || back->source() == nullptr) {
            continue;
        }
        std::unique_ptr<LoopDescriptor> loop(new LoopDescriptor);
        loop->fHeader = header;
        std::set<Stmt*> seen{header};
        std::vector<Stmt*> work{back->source()};
        while (!work.empty()) {
            Stmt* s = work.back();
            work.pop_back();
            if (s == nullptr || !seen.insert(s).second) {
                continue;
            }
            for (unsigned i = 0; i < s->numInEdges(); ++i) {
                work.push_back(s->predecessor(i));
            }
        }
        // In graph order, header first.
        for (Stmt* s : stmts) {
            if (seen.count(s) != 0) {
                loop->fStmts.push_back(s);
            }
        }
        fLoops.push_back(std::move(loop));
    }
    // The innermost loop of a statement is the smallest that holds it; loops nest, so the
    // parent of a loop is the smallest other loop that holds its header.
    for (const std::unique_ptr<LoopDescriptor>& loop : fLoops) {
        for (Stmt* s : loop->fStmts) {
            LoopDescriptor*& inner = fInnermost[s];
            if (inner == nullptr || loop->fStmts.size() < inner->fStmts.size()) {
                inner = loop.get();
            }
        }
    }
    for (const std::unique_ptr<LoopDescriptor>& loop : fLoops) {
        for (const std::unique_ptr<LoopDescriptor>& other : fLoops) {
            if (other != loop && other->contains(loop->fHeader) && other->fStmts.size() > loop->fStmts.size() &&
                (loop->fParent == nullptr || other->fStmts.size() < loop->fParent->fStmts.size())) {
                loop->fParent = other.get();
            }
        }
    }
}

LoopDescriptor* LoopAnalyzer::getLoopDescriptor(const Stmt* aStmt) const
{
    auto it = fInnermost.find(aStmt);
    return it == fInnermost.end() ? nullptr : it->second;
}

}  // namespace analysis
}  // namespace CG
