// The call-graph inliner on a hand-built module: what it inlines, what it leaves, and that every
// function still computes what it did.
#include "xform/FunctionInlining.hpp"

#include "ModuleFixture.hpp"

namespace {

using xformtest::ModuleTest;

using FunctionInliningTest = ModuleTest;

constexpr int BIG = 1000000000;

TEST_F(FunctionInliningTest, MustInlineCalleesDisappearIntoTheFunctionsTheStartsReach)
{
    for (CG::Fcn* f : {sq, poly, split}) {
        f->setFlags(CG_Obj::FLAG_MUST_INLINE);
    }
    CG::CallGraph graph(module);
    CG::FunctionInlining inlining(graph, ctx.pool());
    // top: split, sq, then the poly split brought, then poly's two sq (5); split: poly and its two
    // sq (3); poly: its two sq (2).
    EXPECT_EQ(inlining.transform(true, BIG, BIG, BIG, false, true), 10u);
    EXPECT_TRUE(calleeNames(top).empty()) << CG::Printer::print(top);
    // Reached functions are inlined into too; the callees keep their bodies.
    EXPECT_TRUE(calleeNames(split).empty());
    EXPECT_TRUE(calleeNames(poly).empty());
    // unused is no start and reached by none: its call stays.
    EXPECT_EQ(calleeNames(unused), std::vector<std::string>{"sq"});
    for (CG::Fcn* f : {top, split, poly, sq, unused}) {
        expectUnchanged(f);
    }
    // The call graph is rebuilt with its start set.
    EXPECT_TRUE(graph.callees(top).empty());
    EXPECT_TRUE(graph.getStartFcns().contains(top));
}

TEST_F(FunctionInliningTest, MustNotInlineFlag16AndRecursionAreRespected)
{
    for (CG::Fcn* f : {sq, poly, split, rec}) {
        f->setFlags(CG_Obj::FLAG_MUST_INLINE);
    }
    poly->setFlags(CG_Obj::FLAG_MUST_NOT_INLINE);
    unused->setIsExportedComplete(true);
    unused->setFlags(CG_Obj::FLAG_16);
    CG::Fcn* recCaller = fcn("recCaller", 1, 1);
    recCaller->setIsExportedComplete(true);
    {
        auto f = facade(recCaller);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(recCaller->outputVar(0), f->callE(rec, {in(f, recCaller)}))));
    }
    CG::CallGraph graph(module);
    CG::FunctionInlining inlining(graph, ctx.pool());
    inlining.transform(true, BIG, BIG, BIG, false, true);
    EXPECT_EQ(calleeNames(top), std::vector<std::string>{"poly"});
    EXPECT_TRUE(calleeNames(poly).empty()) << "poly is reached, so its sq calls are inlined";
    EXPECT_EQ(calleeNames(unused), std::vector<std::string>{"sq"}) << "flag 16: nothing is inlined into it";
    EXPECT_EQ(calleeNames(recCaller), std::vector<std::string>{"rec"}) << "a recursive callee is never inlined";
    EXPECT_EQ(outputs(recCaller, 3.0), std::vector<double>{3.0});
    for (CG::Fcn* f : {top, poly, unused, rec}) {
        expectUnchanged(f);
    }
}

TEST_F(FunctionInliningTest, OutsideTheMandatoryModeSmallCalleesAreInlined)
{
    CG::CallGraph graph(module);
    CG::FunctionInlining inlining(graph, ctx.pool());
    // sq has one statement; poly and split have two.
    inlining.transform(false, 1, BIG, BIG, false, true);
    EXPECT_EQ(calleeNames(top), std::vector<std::string>{"split"});
    EXPECT_EQ(calleeNames(split), std::vector<std::string>{"poly"});
    EXPECT_TRUE(calleeNames(poly).empty());
    for (CG::Fcn* f : {top, split, poly}) {
        expectUnchanged(f);
    }
}

TEST_F(FunctionInliningTest, SingleCallSitesAreInlinedWhenAsked)
{
    CG::CallGraph graph(module);
    CG::FunctionInlining inlining(graph, ctx.pool());
    // split has one call, so it is inlined into top; the poly call it brings makes two of poly.
    inlining.transform(false, 0, BIG, BIG, true, true);
    EXPECT_EQ(calleeNames(top), (std::vector<std::string>{"poly", "sq"}));
    expectUnchanged(top);
}

}  // namespace
