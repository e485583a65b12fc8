// Recovers the structured shapes (statements, if/else, while, do-while, for) of a graph or of
// a region, for the node list, the printer and the verifier.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace CG {

class Stmt;
class IfStmt;
class MergeStmt;
class Edge;

namespace structure {

struct Item {
    enum Kind { STMT, IF, WHILE, DO_WHILE, FOR };
    Kind kind = STMT;
    // The statement itself (STMT), the IfStmt (IF), the loop head (WHILE, DO_WHILE: its merge;
    // FOR: the ForEntryStmt).
    Stmt* stmt = nullptr;
    IfStmt* test = nullptr;     // WHILE and DO_WHILE: the loop test
    MergeStmt* merge = nullptr;  // IF: the join; pass-through merges are STMT items
    std::vector<Item> body;      // IF: the true branch; loops: the body
    std::vector<Item> elseBody;  // IF: the false branch
};

struct Result {
    std::vector<Item> items;
    bool ok = true;
    std::string error;
    const Stmt* errorAt = nullptr;
};

// A set of statements: open addressing over a power-of-two table, no allocation per member
// (graphs are walked for their live statements on every compaction and node-list rebuild).
class LiveSet {
public:
    LiveSet() = default;
    LiveSet(const LiveSet& aOther) { *this = aOther; }
    LiveSet& operator=(const LiveSet& aOther)
    {
        fHeap = aOther.fHeap;
        std::copy(std::begin(aOther.fInline), std::end(aOther.fInline), std::begin(fInline));
        fSize = aOther.fSize;
        fCapacity = aOther.fCapacity;
        return *this;
    }
    size_t count(const Stmt* aStmt) const { return aStmt != nullptr && slots()[find(aStmt)] == aStmt ? 1 : 0; }
    // The second member tells whether the statement was added (it was not in the set).
    std::pair<const Stmt*, bool> insert(const Stmt* aStmt);
    size_t size() const { return fSize; }

private:
    // Small graphs fit the inline table; larger ones move to the heap.
    static constexpr size_t INLINE_SLOTS = 32;
    const Stmt* const* slots() const { return fHeap.empty() ? fInline : fHeap.data(); }
    const Stmt** slots() { return fHeap.empty() ? fInline : fHeap.data(); }
    // The slot of aStmt, or the empty slot where it would go.
    size_t find(const Stmt* aStmt) const;
    const Stmt* fInline[INLINE_SLOTS] = {};
    std::vector<const Stmt*> fHeap;
    size_t fSize = 0;
    size_t fCapacity = INLINE_SLOTS;
};

// Statements reachable from aStart over out-edges.
LiveSet reachableFrom(const Stmt* aStart);

// Structures the statements from aStart (entered through in-port 0) until the graph's exit, an
// unconnected out-port, or aStop (an edge that leaves a region). Joins count only in-edges
// from live statements; a join with one live in-edge is passed through.
Result structureFrom(Stmt* aStart, const Edge* aStop, const LiveSet& aLive);

// The statements that structureFrom would structure, appended to aOut in the order
// flattenStatements gives, without building the items; false (aOut as it was) where
// structureFrom fails.
bool structuredStatementsFrom(Stmt* aStart, const Edge* aStop, const LiveSet& aLive, std::vector<Stmt*>& aOut);

// Statements of the items in graph order: if, true branch, false branch, join; while: head,
// test, body; do-while: head, body, test; for: entry, body.
void flattenStatements(const std::vector<Item>& aItems, std::vector<Stmt*>& aOut);

}  // namespace structure
}  // namespace CG
