// The verifier names the node and the fault of bad IR.
#include "IrFixture.hpp"

#include "qxir/Region.hpp"

namespace {

using CG::SeseStmt;

class VerifierTest : public qxtest::IrFixture {};

TEST_F(VerifierTest, OperandTypesThatDoNotFitTheOperation)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    // An address added to a value.
    CG::Expr* bad = f->addE(f->varE(fcn->inputVar(0)), f->derefE(fcn->inputVar(0)), f->doubleT());
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), bad)));
    fcn->cfg()->makeCompact();
    EXPECT_EQ(verify(fcn),
              "f: expression `double(&u + u)` (+): operand types (double*, double) and result type double do not fit +\n");
}

TEST_F(VerifierTest, AnAssignmentOfAnotherType)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", intT(16)}}, {{"y", dbl()}});
    auto f = facade(fcn);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), f->derefE(fcn->inputVar(0)))));
    EXPECT_EQ(verify(fcn), "f: expression `y = u` (=): operand types (double*, int16) and result type double do not "
                           "fit =\n");
}

TEST_F(VerifierTest, AnEdgeToARemovedStatement)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    CG::Var* y = fcn->outputVar(0);
    SeseStmt* first = f->assignS(y, f->numericConstE(f->doubleT(), 7));
    SeseStmt* inBranch = f->assignS(y, f->numericConstE(f->doubleT(), 1));
    f->insertRegionAtEnd(f->basicBlockR(first));
    f->insertRegionAtEnd(f->ifR(f->greaterThanE(f->derefE(fcn->inputVar(0)), f->numericConstE(f->doubleT(), 0)),
                                f->basicBlockR(inBranch)));
    CG::Edge* intoBranch = inBranch->inEdge(0);
    CG::MergeStmt* join = CG::MergeStmt::cast(CG::IfStmt::cast(first->successor(0))->successor(0));
    fcn->cfg()->connectToEdge(first->outEdge(0), join->firstEdge());
    fcn->cfg()->makeCompact();
    ASSERT_EQ(verify(fcn), "");
    // A stale edge of the dropped branch used after compaction.
    fcn->cfg()->connectToEdge(first->outEdge(0), intoBranch);
    EXPECT_EQ(verify(fcn),
              "f: statement `y = 1.0;`: an edge from statement `y = 7.0;` reaches this removed statement\n");
}

TEST_F(VerifierTest, AVariableOfAnotherFunction)
{
    CG::Fcn* g = makeFcn("g", {{"u", dbl()}}, {{"y", dbl()}});
    CG::Fcn* h = makeFcn("h", {{"v", dbl()}}, {{"y", dbl()}});
    auto f = facade(h);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(h->outputVar(0), f->derefE(g->inputVar(0)))));
    EXPECT_EQ(verify(h), "h: expression `&u` (var): uses the variable u of the function g\n");
    EXPECT_EQ(verify(g), "");
}

TEST_F(VerifierTest, ACallOfADestroyedFunction)
{
    CG::Fcn* callee = makeFcn("callee", {{"u", dbl()}}, {{"y", dbl()}});
    CG::Fcn* caller = makeFcn("caller", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(caller);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(caller->outputVar(0), f->callE(callee, {f->derefE(caller->inputVar(0))}))));
    ASSERT_EQ(verify(caller), "");
    CG::cg_fcn_destroy(callee);
    EXPECT_EQ(verify(caller), "caller: expression `callee(u)` (call): a call of the destroyed function callee\n");
}

TEST_F(VerifierTest, ALoopOverAFractionalIndex)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    CG::Var* i = f->localV(fixT(true, 16, 4), "i");
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), f->derefE(fcn->inputVar(0)))));
    f->insertRegionAtEnd(f->forLoopR(i, f->sint32E(3), f->basicBlockR(f->commentS("body"))));
    EXPECT_EQ(verify(fcn), "f: statement `for (i = 0; i <= 3; i++)`: a loop index that is not an integer\n");
}

TEST_F(VerifierTest, TwoSymbolsOfOneName)
{
    // A callee keeps its name, even next to a function of that name.
    makeFcn("g", {}, {});
    CG::FcnBuilder(module, "g", ctx->pool())
        .addInput("u", dbl())
        .addOutput("y", dbl())
        .createIntrinsic(CG::INTRINSIC_SQRT);
    CG::FcnBuilder(module, "sqrt", ctx->pool())
        .addInput("u", dbl())
        .addOutput("y", dbl())
        .createIntrinsic(CG::INTRINSIC_SQRT);
    CG::FcnBuilder(module, "sqrt", ctx->pool())
        .addInput("u", dbl())
        .addOutput("y", dbl())
        .createIntrinsic(CG::INTRINSIC_SQRT);
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(module)), "module: 2 symbols named g\n");
}

TEST_F(VerifierTest, ACallWithAnArgumentOfTheWrongType)
{
    CG::Fcn* callee = makeFcn("callee", {{"u", dbl()}}, {{"y", dbl()}});
    CG::Fcn* caller = makeFcn("caller", {{"u", intT(8)}}, {{"y", dbl()}});
    auto f = facade(caller);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(caller->outputVar(0), f->callE(callee, {f->derefE(caller->inputVar(0))}))));
    EXPECT_EQ(verify(caller),
              "caller: expression `callee(u)` (call): input 0 of a call of callee has type int8 where double is expected\n");
}

TEST_F(VerifierTest, AnExpressionSharedByTwoStatementsIsMovedNotShared)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    CG::Expr* read = f->derefE(fcn->inputVar(0));
    SeseStmt* a = f->assignS(fcn->outputVar(0), read);
    SeseStmt* b = f->assignS(fcn->outputVar(0), read);
    f->insertRegionAtEnd(f->basicBlockR({a, b}));
    // Building b moved the read out of a, which is left with a hole.
    EXPECT_EQ(read->root(), b);
    EXPECT_EQ(verify(fcn), "f: expression `y = <missing>` (=): operand 1 of = is missing\n");
}

}  // namespace
