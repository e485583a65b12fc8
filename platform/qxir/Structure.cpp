// Structure recovery over the shapes that the region builders make.
#include "qxir/Structure.hpp"

#include <cstdint>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Stmt.hpp"

namespace CG {
namespace structure {

namespace {

enum EndKind { END_EXIT, END_NULL, END_STOP, END_JOIN, END_BACK, END_TEST, END_ERROR };

struct End {
    EndKind kind;
    Stmt* at;
};

class Parser {
public:
    Parser(const Edge* aStop, const LiveSet& aLive, Result& aResult) : fStop(aStop), fLive(aLive), fResult(aResult) {}

    End parseEdge(const Edge* aEdge, std::vector<Item>& aOut)
    {
        if (aEdge == nullptr) {
            return End{END_NULL, nullptr};
        }
        if (aEdge == fStop) {
            return End{END_STOP, nullptr};
        }
        return parseFrom(aEdge->target(), aEdge->targetPort(), aOut);
    }

    End parseFrom(Stmt* aStmt, unsigned aPort, std::vector<Item>& aOut)
    {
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
                Item item;
                item.kind = Item::STMT;
                item.stmt = s;
                aOut.push_back(std::move(item));
                next = s->outEdge(0);
                break;
            }
            case Stmt::IF: {
                IfStmt* ifs = IfStmt::cast(s);
                if (ifs->role() == IfStmt::DO_WHILE_TEST) {
                    return End{END_TEST, s};
                }
                if (ifs->role() == IfStmt::WHILE_TEST) {
                    return fail(s, "a while test outside its loop head");
                }
                Item item;
                item.kind = Item::IF;
                item.stmt = s;
                End t = parseEdge(ifs->trueEdge(), item.body);
                if (t.kind == END_ERROR) {
                    return t;
                }
                End f = parseEdge(ifs->falseEdge(), item.elseBody);
                if (f.kind == END_ERROR) {
                    return f;
                }
                if (t.kind != END_JOIN || f.kind != END_JOIN || t.at != f.at) {
                    return fail(s, "the branches of an if do not meet at one merge");
                }
                item.merge = MergeStmt::cast(t.at);
                aOut.push_back(std::move(item));
                next = t.at->outEdge(0);
                break;
            }
            case Stmt::MERGE: {
                MergeStmt* m = MergeStmt::cast(s);
                if (m->role() == MergeStmt::JOIN) {
                    if (liveInEdges(m) > 1) {
                        return End{END_JOIN, s};
                    }
                    Item item;
                    item.kind = Item::STMT;
                    item.stmt = s;
                    aOut.push_back(std::move(item));
                    next = m->outEdge(0);
                } else {
                    if (port == 1) {
                        return End{END_BACK, s};
                    }
                    Item item;
                    item.stmt = s;
                    item.merge = m;
                    if (m->role() == MergeStmt::WHILE_HEAD) {
                        item.kind = Item::WHILE;
                        IfStmt* test = IfStmt::cast(m->successor(0));
                        if (test == nullptr || test->role() != IfStmt::WHILE_TEST) {
                            return fail(s, "a while head not followed by its test");
                        }
                        item.test = test;
                        End b = parseEdge(test->trueEdge(), item.body);
                        if (b.kind == END_ERROR) {
                            return b;
                        }
                        if (b.kind != END_BACK || b.at != s) {
                            return fail(s, "a while body that does not return to its head");
                        }
                        next = test->falseEdge();
                    } else {
                        item.kind = Item::DO_WHILE;
                        End b = parseEdge(m->outEdge(0), item.body);
                        if (b.kind == END_ERROR) {
                            return b;
                        }
                        IfStmt* test = b.kind == END_TEST ? IfStmt::cast(b.at) : nullptr;
                        if (test == nullptr || test->successor(1) != s || test->trueEdge()->targetPort() != 1) {
                            return fail(s, "a do-while body that does not end in its test");
                        }
                        item.test = test;
                        next = test->falseEdge();
                    }
                    aOut.push_back(std::move(item));
                }
                break;
            }
            case Stmt::FOR_ENTRY: {
                ForEntryStmt* f = ForEntryStmt::cast(s);
                if (port == 1) {
                    return End{END_BACK, s};
                }
                Item item;
                item.kind = Item::FOR;
                item.stmt = s;
                End b = parseEdge(f->bodyEdge(), item.body);
                if (b.kind == END_ERROR) {
                    return b;
                }
                if (b.kind != END_BACK || b.at != s) {
                    return fail(s, "a for body that does not return to its loop entry");
                }
                aOut.push_back(std::move(item));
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
        if (fResult.ok) {
            fResult.ok = false;
            fResult.error = aWhy;
            fResult.errorAt = aAt;
        }
        return End{END_ERROR, nullptr};
    }

private:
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
    const LiveSet& fLive;
    Result& fResult;
};

}  // namespace

size_t LiveSet::find(const Stmt* aStmt) const
{
    const Stmt* const* table = slots();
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
    if (2 * (fSize + 1) > fCapacity) {
        std::vector<const Stmt*> old(slots(), slots() + fCapacity);
        fCapacity *= 2;
        fHeap.assign(fCapacity, nullptr);
        for (const Stmt* s : old) {
            if (s != nullptr) {
                fHeap[find(s)] = s;
            }
        }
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
    work.clear();
    work.push_back(aStart);
    live.insert(aStart);
    while (!work.empty()) {
        const Stmt* s = work.back();
        work.pop_back();
        for (unsigned i = 0; i < s->numOutEdges(); ++i) {
            const Edge* e = s->outEdge(i);
            if (e != nullptr && e->target() != nullptr && live.insert(e->target()).second) {
                work.push_back(e->target());
            }
        }
    }
    return live;
}

Result structureFrom(Stmt* aStart, const Edge* aStop, const LiveSet& aLive)
{
    Result result;
    Parser parser(aStop, aLive, result);
    End end = parser.parseFrom(aStart, 0, result.items);
    if (result.ok) {
        if (end.kind == END_JOIN) {
            parser.fail(end.at, "a merge that no if opened");
        } else if (end.kind == END_BACK) {
            parser.fail(end.at, "a back edge outside its loop");
        } else if (end.kind == END_TEST) {
            parser.fail(end.at, "a do-while test outside its loop");
        }
    }
    return result;
}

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
