// Structure recovery over the shapes that the region builders make.
#include "qxir/Structure.hpp"

#include <cstdint>
#include <type_traits>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Stmt.hpp"

namespace CG {
namespace structure {

namespace {

// Turns a statement graph back into nested items, or into a flat list of statements, by following
// edges from a start statement. One recursive parser does both: it walks a sequence in a loop and
// calls itself for each branch or loop body, and the End it gets back tells where and why that
// part stopped. The enclosing construct accepts only the end that fits its shape; a mismatch
// becomes an error in the shared Result. Merges are judged by their live in-edges, so the LiveSet,
// which reachableFrom can build, has to be filled before parsing starts.
enum EndKind { END_EXIT, END_NULL, END_STOP, END_JOIN, END_BACK, END_TEST, END_ERROR };

struct End {
    EndKind kind;
    // The exit, merge, loop head or test that ended the sequence; null for END_NULL, END_STOP and
    // END_ERROR. Callers compare it with their own statement, so a body that returns to some other
    // loop's head is not taken for theirs.
    Stmt* at;
};

// Parses items into a std::vector<Item>, or straight into their flattened statement order
// into a std::vector<Stmt*> (the order flattenStatements gives, without the items).
class Parser {
public:
    Parser(const Edge* aStop, const LiveSet& aLive, Result& aResult) : fStop(aStop), fLive(aLive), fResult(aResult) {}

    template <class Out>
    End parseEdge(const Edge* aEdge, Out& aOut)
    {
        if (aEdge == nullptr) {
            return End{END_NULL, nullptr};
        }
        // The stop edge is recognised by identity before its target is looked at, so the statement
        // behind it is not parsed. A branch or loop body that runs into it fails, because those
        // accept only a merge, a back edge or a test as their end.
        if (aEdge == fStop) {
            return End{END_STOP, nullptr};
        }
        return parseFrom(aEdge->target(), aEdge->targetPort(), aOut);
    }

    // Parses one sequence until something ends it. aPort is the in-port through which aStmt is
    // reached; loop heads need it to tell entering the loop (0) from coming back to it (1).
    template <class Out>
    End parseFrom(Stmt* aStmt, unsigned aPort, Out& aOut)
    {
        constexpr bool kFlat = std::is_same<Out, std::vector<Stmt*>>::value;
        // The nested item of a compound statement; its statements go straight to aOut when flat.
        struct Nested {
            Item item;
            Out& out;
            Out& body() { return pick(item.body); }
            Out& elseBody() { return pick(item.elseBody); }
            // When flat, both bodies are aOut itself, so a nested parse appends right behind what
            // was emitted before it. Each emit call therefore has to stand at the place its
            // statement takes in flattenStatements.
            Out& pick(std::vector<Item>& aItems)
            {
                if constexpr (kFlat) {
                    (void)aItems;
                    return out;
                } else {
                    return aItems;
                }
            }
            void emit(Stmt* aStmt)
            {
                if constexpr (kFlat) {
                    out.push_back(aStmt);
                } else {
                    (void)aStmt;
                }
            }
            // Moves the item away, so it comes after the bodies and fields are filled. An error
            // return skips it, which drops the half-built item.
            void finish()
            {
                if constexpr (!kFlat) {
                    out.push_back(std::move(item));
                }
            }
        };
        Stmt* s = aStmt;
        unsigned port = aPort;
        // Guards against cycles that no loop shape explains.
        for (size_t steps = 0; steps < 10000000; ++steps) {
            if (s == nullptr) {
                return End{END_NULL, nullptr};
            }
            // Each structured statement hands on the edge that leaves it.
            const Edge* next = nullptr;
            switch (s->kind()) {
            case Stmt::EXIT:
                return End{END_EXIT, s};
            case Stmt::ENTRY:
                return fail(s, "the entry statement is reached from inside the graph");
            case Stmt::EXPR_STMT:
            case Stmt::COMMENT: {
                Nested n{Item{}, aOut};
                n.item.stmt = s;
                n.emit(s);
                n.finish();
                next = s->outEdge(0);
                break;
            }
            case Stmt::IF: {
                IfStmt* ifs = IfStmt::cast(s);
                // This test closes the body being parsed; the do-while case that opened the body
                // checks and records it.
                if (ifs->role() == IfStmt::DO_WHILE_TEST) {
                    return End{END_TEST, s};
                }
                if (ifs->role() == IfStmt::WHILE_TEST) {
                    return fail(s, "a while test outside its loop head");
                }
                Nested n{Item{}, aOut};
                n.item.kind = Item::IF;
                n.item.stmt = s;
                n.emit(s);
                // For "if (c) A" the true edge yields A and ends at the merge with END_JOIN, while
                // the false edge leads straight to the merge and leaves elseBody empty. Both ends
                // name the same merge, and the walk goes on from its out-edge 0.
                End t = parseEdge(ifs->trueEdge(), n.body());
                if (t.kind == END_ERROR) {
                    return t;
                }
                End f = parseEdge(ifs->falseEdge(), n.elseBody());
                if (f.kind == END_ERROR) {
                    return f;
                }
                if (t.kind != END_JOIN || f.kind != END_JOIN || t.at != f.at) {
                    return fail(s, "the branches of an if do not meet at one merge");
                }
                n.item.merge = MergeStmt::cast(t.at);
                n.emit(t.at);
                n.finish();
                next = t.at->outEdge(0);
                break;
            }
            case Stmt::MERGE: {
                MergeStmt* m = MergeStmt::cast(s);
                if (m->role() == MergeStmt::JOIN) {
                    // Two or more live in-edges mean that an if is still open, and its case takes
                    // the merge. With fewer there is nothing left to join, so the merge passes as
                    // a plain statement.
                    if (liveInEdges(m) > 1) {
                        return End{END_JOIN, s};
                    }
                    Nested n{Item{}, aOut};
                    n.item.stmt = s;
                    n.emit(s);
                    n.finish();
                    next = m->outEdge(0);
                } else {
                    if (port == 1) {
                        return End{END_BACK, s};
                    }
                    Nested n{Item{}, aOut};
                    n.item.stmt = s;
                    n.item.merge = m;
                    n.emit(s);
                    if (m->role() == MergeStmt::WHILE_HEAD) {
                        n.item.kind = Item::WHILE;
                        // The test is fetched directly from the head because the IF case refuses a
                        // while test that it meets in a sequence.
                        IfStmt* test = IfStmt::cast(m->successor(0));
                        if (test == nullptr || test->role() != IfStmt::WHILE_TEST) {
                            return fail(s, "a while head not followed by its test");
                        }
                        n.item.test = test;
                        n.emit(test);
                        End b = parseEdge(test->trueEdge(), n.body());
                        if (b.kind == END_ERROR) {
                            return b;
                        }
                        if (b.kind != END_BACK || b.at != s) {
                            return fail(s, "a while body that does not return to its head");
                        }
                        next = test->falseEdge();
                    } else {
                        n.item.kind = Item::DO_WHILE;
                        End b = parseEdge(m->outEdge(0), n.body());
                        if (b.kind == END_ERROR) {
                            return b;
                        }
                        IfStmt* test = b.kind == END_TEST ? IfStmt::cast(b.at) : nullptr;
                        // The order matters: once successor 1 is known to be this head, the true
                        // edge exists and its port can be read. Port 1 makes sure that it is the
                        // back edge and not a second way in.
                        if (test == nullptr || test->successor(1) != s || test->trueEdge()->targetPort() != 1) {
                            return fail(s, "a do-while body that does not end in its test");
                        }
                        n.item.test = test;
                        n.emit(test);
                        next = test->falseEdge();
                    }
                    n.finish();
                }
                break;
            }
            case Stmt::FOR_ENTRY: {
                ForEntryStmt* f = ForEntryStmt::cast(s);
                if (port == 1) {
                    return End{END_BACK, s};
                }
                Nested n{Item{}, aOut};
                n.item.kind = Item::FOR;
                n.item.stmt = s;
                n.emit(s);
                End b = parseEdge(f->bodyEdge(), n.body());
                if (b.kind == END_ERROR) {
                    return b;
                }
                if (b.kind != END_BACK || b.at != s) {
                    return fail(s, "a for body that does not return to its loop entry");
                }
                n.finish();
                // The whole loop counts as one step here, and the sequence goes on behind its exit
                // edge.
                next = f->exitEdge();
                break;
            }
            }
            if (next == nullptr) {
                return End{END_NULL, nullptr};
            }
            if (next == fStop) {
                return End{END_STOP, nullptr};
            }
            s = next->target();
            port = next->targetPort();
        }
        return fail(s, "a cycle that is not a loop");
    }

    End fail(const Stmt* aAt, const char* aWhy)
    {
        // Only the first failure is kept, since it is the innermost one; callers just pass
        // END_ERROR upwards.
        if (fResult.ok) {
            fResult.ok = false;
            fResult.error = aWhy;
            fResult.errorAt = aAt;
        }
        return End{END_ERROR, nullptr};
    }

private:
    // Counts edges, not sources: an if with two empty branches reaches its merge by two edges from
    // the same statement and gives 2. Edges from statements outside the live set do not count.
    unsigned liveInEdges(const Stmt* aStmt) const
    {
        unsigned n = 0;
        for (unsigned i = 0; i < aStmt->numInEdges(); ++i) {
            const Edge* e = aStmt->inEdge(i);
            if (e != nullptr && e->source() != nullptr && fLive.count(e->source()) != 0) {
                ++n;
            }
        }
        return n;
    }

    const Edge* fStop;
    // The live set and the result are held by reference and must outlive the parser.
    const LiveSet& fLive;
    Result& fResult;
};

}  // namespace

// Gives the slot that holds aStmt, or the empty slot where it would go. The search ends only
// because insert keeps at least half of the table empty.
size_t LiveSet::find(const Stmt* aStmt) const
{
    const Stmt* const* table = slots();
    // Masking works as a modulo only for a power of two, which doubling in insert preserves. With
    // 16 slots the probe after slot 15 is (15 + 1) & 15 = 0.
    size_t mask = fCapacity - 1;
    // Statements are at least 8-byte aligned: the low bits carry nothing.
    size_t i = (reinterpret_cast<uintptr_t>(aStmt) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (table[i] != nullptr && table[i] != aStmt) {
        i = (i + 1) & mask;
    }
    return i;
}

std::pair<const Stmt*, bool> LiveSet::insert(const Stmt* aStmt)
{
    if (aStmt == nullptr) {
        return {aStmt, false};
    }
    size_t i = find(aStmt);
    if (slots()[i] == aStmt) {
        return {aStmt, false};
    }
    // Grows before the table gets more than half full: with 16 slots the eighth entry still fits
    // (2 * 8 = 16), the ninth (18) doubles them to 32. Duplicates have returned above and never
    // cause growth.
    if (2 * (fSize + 1) > fCapacity) {
        // The entries are copied out first because assign wipes the heap table, and the capacity
        // changes before find runs, as find takes its mask from it.
        std::vector<const Stmt*> old(slots(), slots() + fCapacity);
        fCapacity *= 2;
        fHeap.assign(fCapacity, nullptr);
        for (const Stmt* s : old) {
            if (s != nullptr) {
                fHeap[find(s)] = s;
            }
        }
        // The slot found earlier belongs to the old capacity.
        i = find(aStmt);
    }
    slots()[i] = aStmt;
    ++fSize;
    return {aStmt, true};
}

LiveSet reachableFrom(const Stmt* aStart)
{
    LiveSet live;
    if (aStart == nullptr) {
        return live;
    }
    // The work list keeps its room from one walk to the next.
    std::vector<const Stmt*>& work = aStart->cfg()->ctx()->scratch().work;
    // The list is shared through the context, so leftovers are cleared first, and no other user of
    // it may run during this walk.
    work.clear();
    work.push_back(aStart);
    live.insert(aStart);
    while (!work.empty()) {
        const Stmt* s = work.back();
        work.pop_back();
        for (unsigned i = 0; i < s->numOutEdges(); ++i) {
            const Edge* e = s->outEdge(i);
            // insert reports true only for a statement not seen before, so each one is queued once
            // and cycles come to an end.
            if (e != nullptr && e->target() != nullptr && live.insert(e->target()).second) {
                work.push_back(e->target());
            }
        }
    }
    return live;
}

namespace {
// The end of a parse from the start: a merge, back edge or test that nothing opened fails.
void checkEnd(Parser& aParser, const Result& aResult, End aEnd)
{
    if (!aResult.ok) {
        return;
    }
    // The exit, a missing edge and the stop edge are proper ends of a whole parse and pass without
    // an error.
    if (aEnd.kind == END_JOIN) {
        aParser.fail(aEnd.at, "a merge that no if opened");
    } else if (aEnd.kind == END_BACK) {
        aParser.fail(aEnd.at, "a back edge outside its loop");
    } else if (aEnd.kind == END_TEST) {
        aParser.fail(aEnd.at, "a do-while test outside its loop");
    }
}
}  // namespace

Result structureFrom(Stmt* aStart, const Edge* aStop, const LiveSet& aLive)
{
    Result result;
    Parser parser(aStop, aLive, result);
    // The parse runs as an argument, so the result is already filled when checkEnd reads it. Port
    // 0 lets a start at a loop head enter that loop; a null start gives no items and no error.
    checkEnd(parser, result, parser.parseFrom(aStart, 0, result.items));
    return result;
}

bool structuredStatementsFrom(Stmt* aStart, const Edge* aStop, const LiveSet& aLive, std::vector<Stmt*>& aOut)
{
    Result result;
    Parser parser(aStop, aLive, result);
    size_t before = aOut.size();
    checkEnd(parser, result, parser.parseFrom(aStart, 0, aOut));
    if (!result.ok) {
        // A failed parse may already have appended statements; cutting back to the old size leaves
        // the caller's list as it was.
        aOut.resize(before);
    }
    return result.ok;
}

// The order here has to match the emit calls in parseFrom: an if is followed by its true branch,
// its false branch and the merge, a while head by its test and then the body, a do-while head by
// the body and then its test.
void flattenStatements(const std::vector<Item>& aItems, std::vector<Stmt*>& aOut)
{
    for (const Item& item : aItems) {
        switch (item.kind) {
        case Item::STMT:
            aOut.push_back(item.stmt);
            break;
        case Item::IF:
            aOut.push_back(item.stmt);
            flattenStatements(item.body, aOut);
            flattenStatements(item.elseBody, aOut);
            aOut.push_back(item.merge);
            break;
        case Item::WHILE:
            aOut.push_back(item.stmt);
            aOut.push_back(item.test);
            flattenStatements(item.body, aOut);
            break;
        case Item::DO_WHILE:
            aOut.push_back(item.stmt);
            flattenStatements(item.body, aOut);
            aOut.push_back(item.test);
            break;
        case Item::FOR:
            aOut.push_back(item.stmt);
            flattenStatements(item.body, aOut);
            break;
        }
    }
}

}  // namespace structure
}  // namespace CG
