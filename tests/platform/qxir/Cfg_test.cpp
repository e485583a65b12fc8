// Graph edits keep the graph valid; the node list order; walks that outlive an edit.
#include "IrFixture.hpp"

#include "qxir/Region.hpp"
#include "qxir/Structure.hpp"

namespace {

using CG::Expr;
using CG::Node;
using CG::Region;
using CG::SeseStmt;
using CG::Stmt;

class CfgTest : public qxtest::IrFixture {
protected:
    void SetUp() override
    {
        fcn = makeFcn("g", {{"u", dbl()}}, {{"y", dbl()}});
        f = facade(fcn);
    }

    // y = <value>;
    SeseStmt* assignY(double aValue) { return f->assignS(fcn->outputVar(0), f->numericConstE(f->doubleT(), aValue)); }

    std::string body()
    {
        std::string text = CG::Printer::print(fcn);
        size_t open = text.find("{\n");
        return text.substr(open + 2, text.size() - open - 4);
    }

    CG::Fcn* fcn = nullptr;
    std::unique_ptr<CG::FixptConstructionFacade> f;
};

TEST_F(CfgTest, InsertAtStartEndAndBeforeAStatement)
{
    CG::Cfg* cfg = fcn->cfg();
    SeseStmt* two = assignY(2);
    cfg->insertStmt(cfg->endEdge(), two);
    cfg->insertStmt(cfg->endEdge(), assignY(3));
    cfg->insertStmt(cfg->startEdge(), assignY(1));
    cfg->insertRegionBefore(two, f->basicBlockR({assignY(1.5), f->commentS("before two")}));
    cfg->makeCompact();
    EXPECT_EQ(verify(fcn), "");
    EXPECT_EQ(body(), "    y = 1.0;\n    y = 1.5;\n    /* before two */\n    y = 2.0;\n    y = 3.0;\n");
}

TEST_F(CfgTest, ReplaceAStatementByARegionAndRemoveAnother)
{
    CG::Cfg* cfg = fcn->cfg();
    SeseStmt* one = assignY(1);
    SeseStmt* two = assignY(2);
    f->insertRegionAtEnd(f->basicBlockR({one, two, assignY(3)}));
    Region* loop = f->whileR(f->lessThanE(f->derefE(fcn->outputVar(0)), f->numericConstE(f->doubleT(), 5)),
                             f->basicBlockR(assignY(5)));
    cfg->replaceStmtWithRegion(two, loop);
    cfg->removeStmt(one);
    cfg->makeCompact();
    EXPECT_EQ(verify(fcn), "");
    EXPECT_EQ(body(), "    while (y < 5.0) {\n        y = 5.0;\n    }\n    y = 3.0;\n");
    EXPECT_FALSE(one->isInGraph());
    EXPECT_FALSE(two->isInGraph());
    EXPECT_TRUE(loop->isUsedUp());
}

TEST_F(CfgTest, ReplacingByAnEmptyRegionRemovesTheStatement)
{
    SeseStmt* one = assignY(1);
    f->insertRegionAtEnd(f->basicBlockR({one, assignY(2)}));
    fcn->cfg()->replaceStmtWithRegion(one, f->basicBlockR());
    fcn->cfg()->makeCompact();
    EXPECT_EQ(verify(fcn), "");
    EXPECT_EQ(body(), "    y = 2.0;\n");
}

TEST_F(CfgTest, NodeListHoldsStatementsInGraphOrderEachFollowedByItsExpressionsInPreOrder)
{
    // if (u < 1.0) { y = u; } else { y = 2.0; }
    Expr* cond = f->lessThanE(f->derefE(fcn->inputVar(0)), f->numericConstE(f->doubleT(), 1));
    f->insertRegionAtEnd(f->ifR(cond, f->basicBlockR(f->assignS(fcn->outputVar(0), f->derefE(fcn->inputVar(0)))),
                                f->basicBlockR(assignY(2))));
    fcn->cfg()->makeCompact();
    std::vector<std::string> seen;
    for (Node* n = fcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
        seen.push_back(n->isStmt() ? "S:" + CG::Printer::printStmt(static_cast<Stmt*>(n))
                                   : std::string("E:") + CG::opName(static_cast<Expr*>(n)->op()));
    }
    std::vector<std::string> expected = {"S:if (u < 1.0)", "E:<",  "E:deref", "E:var", "E:const", "S:y = u;",
                                         "E:=",             "E:var", "E:deref", "E:var", "S:y = 2.0;", "E:=",
                                         "E:var",           "E:const", "S:merge"};
    EXPECT_EQ(seen, expected);
}

TEST_F(CfgTest, AWalkContinuesFromARemovedNodeUntilCompaction)
{
    SeseStmt* one = assignY(1);
    SeseStmt* two = assignY(2);
    SeseStmt* three = assignY(3);
    f->insertRegionAtEnd(f->basicBlockR({one, two, three}));
    fcn->cfg()->makeCompact();

    // Replace each visited statement as the walk goes, the way a lowering pass does.
    std::vector<Stmt*> visited;
    for (Node* n = fcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
        if (n->isStmt()) {
            visited.push_back(static_cast<Stmt*>(n));
            fcn->cfg()->replaceStmtWithRegion(static_cast<SeseStmt*>(n), f->basicBlockR(f->commentS("replaced")));
        }
    }
    EXPECT_EQ(visited, (std::vector<Stmt*>{one, two, three}));
    // The old nodes still lead on until the list is rebuilt.
    EXPECT_EQ(one->nextNode()->nextNode()->nextNode()->nextNode(), two);
    fcn->cfg()->makeCompact();
    EXPECT_EQ(verify(fcn), "");
    EXPECT_EQ(body(), "    /* replaced */\n    /* replaced */\n    /* replaced */\n");
    Node* first = fcn->cfg()->firstNode();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, one);
}

TEST_F(CfgTest, ConnectingPastAnIfDropsItAtCompaction)
{
    // call; if (u > 0) { y = 1.0; }  -- then the call's out-edge goes straight to the join.
    SeseStmt* first = assignY(7);
    f->insertRegionAtEnd(f->basicBlockR(first));
    f->insertRegionAtEnd(f->ifR(f->greaterThanE(f->derefE(fcn->inputVar(0)), f->numericConstE(f->doubleT(), 0)),
                                f->basicBlockR(assignY(1))));
    CG::IfStmt* test = CG::IfStmt::cast(first->successor(0));
    ASSERT_NE(test, nullptr);
    CG::MergeStmt* join = CG::MergeStmt::cast(test->successor(0));
    ASSERT_NE(join, nullptr);
    fcn->cfg()->connectToEdge(first->outEdge(0), join->firstEdge());
    EXPECT_EQ(body(), "    y = 7.0;\n");
    fcn->cfg()->makeCompact();
    EXPECT_EQ(verify(fcn), "");
    EXPECT_FALSE(test->isInGraph());
    EXPECT_FALSE(join->isInGraph());
    EXPECT_EQ(body(), "    y = 7.0;\n");
}

TEST_F(CfgTest, ConnectingPastAStatementOfAStraightLineDropsItAtCompaction)
{
    SeseStmt* one = assignY(1);
    SeseStmt* two = assignY(2);
    SeseStmt* three = assignY(3);
    f->insertRegionAtEnd(f->basicBlockR({one, two, three}));
    fcn->cfg()->makeCompact();
    fcn->cfg()->connectToEdge(one->outEdge(0), two->outEdge(0));
    fcn->cfg()->makeCompact();
    EXPECT_EQ(verify(fcn), "");
    EXPECT_TRUE(one->isInGraph());
    EXPECT_FALSE(two->isInGraph());
    EXPECT_TRUE(three->isInGraph());
    std::vector<Stmt*> listed;
    for (Node* n = fcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
        if (n->isStmt()) {
            listed.push_back(static_cast<Stmt*>(n));
        }
    }
    EXPECT_EQ(listed, (std::vector<Stmt*>{one, three}));
    EXPECT_EQ(body(), "    y = 1.0;\n    y = 3.0;\n");
}

// A compaction with nothing changed since the last one is free; any change makes the next one
// do its work.
TEST_F(CfgTest, EveryChangeAfterACompactionIsCompactedAgain)
{
    CG::Cfg* cfg = fcn->cfg();
    SeseStmt* one = assignY(1);
    SeseStmt* two = assignY(2);
    f->insertRegionAtEnd(f->basicBlockR({one, two}));
    cfg->makeCompact();
    cfg->makeCompact();
    cg_node_mark_for_deletion(one);
    cfg->makeCompact();
    EXPECT_EQ(body(), "    y = 2.0;\n");
    cfg->insertStmt(cfg->endEdge(), assignY(3));
    cfg->makeCompact();
    EXPECT_EQ(body(), "    y = 2.0;\n    y = 3.0;\n");
    cfg->removeStmt(two);
    cfg->makeCompact();
    EXPECT_EQ(body(), "    y = 3.0;\n");
    EXPECT_EQ(cfg->compactCount(), 5u);
    EXPECT_EQ(verify(fcn), "");
}

TEST_F(CfgTest, CompactionCountsAndRunsOnAnEmptyGraph)
{
    EXPECT_EQ(fcn->cfg()->firstNode(), nullptr);
    fcn->cfg()->makeCompact();
    fcn->cfg()->makeCompact();
    EXPECT_EQ(fcn->cfg()->compactCount(), 2u);
    EXPECT_EQ(verify(fcn), "");
    EXPECT_EQ(fcn->cfg()->startEdge(), fcn->cfg()->endEdge());
}

TEST_F(CfgTest, ARegionCannotBeUsedTwice)
{
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    Region* r = f->basicBlockR(assignY(1));
    f->insertRegionAtEnd(r);
    f->insertRegionAtEnd(r);
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].text, "region is null, used up or of another graph");
    EXPECT_EQ(recorder.reports()[0].file, "platform/qxir/Cfg.cpp");
    fcn->cfg()->makeCompact();
    EXPECT_EQ(body(), "    y = 1.0;\n");
}

}  // namespace

namespace {

// The statements of the structure from the first statement on, flattened.
std::vector<Stmt*> flattened(CG::Cfg* aCfg)
{
    CG::structure::LiveSet live = CG::structure::reachableFrom(aCfg->entry());
    CG::structure::Result r = CG::structure::structureFrom(aCfg->entry()->successor(0), nullptr, live);
    std::vector<Stmt*> stmts;
    if (r.ok) {
        CG::structure::flattenStatements(r.items, stmts);
    }
    return stmts;
}

}  // namespace

// The statement order read straight from the graph is the order of its flattened structure, in
// every region shape; where the structure fails, nothing is added.
TEST_F(CfgTest, StructuredStatementOrderIsTheFlattenedStructure)
{
    CG::Var* i = f->localV(f->sint32T(), "i");
    Expr* positive = f->greaterThanE(f->derefE(fcn->inputVar(0)), f->numericConstE(f->doubleT(), 0));
    Expr* small = f->lessThanE(f->derefE(fcn->outputVar(0)), f->numericConstE(f->doubleT(), 5));
    Expr* large = f->greaterThanE(f->derefE(fcn->outputVar(0)), f->numericConstE(f->doubleT(), 9));
    SeseStmt* inWhile = assignY(4);
    f->insertRegionAtEnd(f->basicBlockR(assignY(1)));
    Region* thenR = f->basicBlockR(assignY(2));
    thenR->append(f->whileR(small, f->basicBlockR(inWhile)));
    f->insertRegionAtEnd(f->ifR(positive, thenR, f->doWhileR(f->basicBlockR(assignY(6)), large)));
    f->insertRegionAtEnd(f->forLoopR(i, f->sint32E(3), f->ifR(positive->clone(), f->basicBlockR(assignY(8)))));
    f->insertRegionAtEnd(f->basicBlockR(assignY(9)));
    CG::Cfg* cfg = fcn->cfg();
    cfg->makeCompact();
    std::vector<Stmt*> expected = flattened(cfg);
    ASSERT_EQ(expected.size(), 15u);
    CG::structure::LiveSet live = CG::structure::reachableFrom(cfg->entry());
    std::vector<Stmt*> direct{cfg->entry()};
    ASSERT_TRUE(CG::structure::structuredStatementsFrom(cfg->entry()->successor(0), nullptr, live, direct));
    direct.erase(direct.begin());
    EXPECT_EQ(direct, expected);
    EXPECT_EQ(cfg->statementsInOrder(), expected);

    // The while body now leaves for the exit instead of returning to its head.
    cfg->connectToEdge(inWhile->outEdge(0), cfg->endEdge());
    live = CG::structure::reachableFrom(cfg->entry());
    EXPECT_TRUE(flattened(cfg).empty());
    std::vector<Stmt*> kept{cfg->entry()};
    EXPECT_FALSE(CG::structure::structuredStatementsFrom(cfg->entry()->successor(0), nullptr, live, kept));
    EXPECT_EQ(kept, std::vector<Stmt*>{cfg->entry()});
}
