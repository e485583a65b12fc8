// Loop analysis: the innermost loop of a statement in nested counted and while loops.
#include "support/LoopAnalyzer.hpp"

#include <gtest/gtest.h>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/SimpleConstructionFacade.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

// Builds a function with a plain assignment, a counted loop over i that holds a second one over j,
// and a while loop, then asks the analyzer for the innermost loop of each assignment. The regions
// are assembled from the inside out and added to the function in program order before the analysis
// runs. Loops are told apart by index variable, parent and kind of header.
TEST(LoopAnalyzerTest, InnermostLoopOfEachStatement)
{
    CG_Ctx ctx;
    CG::CoreDomainTypeChecker checker(&ctx);
    CG::Type* d = ctx.types().doubleType();
    CG::Fcn* f = CG::FcnBuilder(ctx.createScope("m"), "f", ctx.pool()).addOutput("y", d).create();
    CG::SimpleConstructionFacade a(f, &checker);
    CG::Var* y = f->outputVar(0);
    CG::Var* i = a.localV(a.indexT(), "i");
    CG::Var* j = a.localV(a.indexT(), "j");
    CG::SeseStmt* before = a.assignS(y, a.numericConstE(d, 0.0));
    CG::SeseStmt* outerBody = a.assignS(y, a.numericConstE(d, 1.0));
    CG::SeseStmt* innerBody = a.assignS(y, a.numericConstE(d, 2.0));
    CG::SeseStmt* whileBody = a.assignS(y, a.numericConstE(d, 3.0));
    CG::Region* inner = a.forLoopR(j, a.sint32E(2), a.basicBlockR(innerBody));
    CG::Region* outer = a.basicBlockR(outerBody);
    // The inner loop follows outerBody in the same body, so outerBody belongs to the loop over i
    // alone while innerBody lies in both.
    outer->append(inner);
    a.insertRegionAtEnd(a.basicBlockR(before));
    a.insertRegionAtEnd(a.forLoopR(i, a.sint32E(3), outer));
    a.insertRegionAtEnd(a.whileR(a.lessThanE(a.derefE(y), a.numericConstE(d, 0.0)), a.basicBlockR(whileBody)));

    CG::analysis::LoopAnalyzer loops(f);
    loops.analyzeLoops();
    ASSERT_EQ(loops.loops().size(), 3u);
    EXPECT_EQ(loops.getLoopDescriptor(before), nullptr);
    CG::analysis::LoopDescriptor* o = loops.getLoopDescriptor(outerBody);
    CG::analysis::LoopDescriptor* n = loops.getLoopDescriptor(innerBody);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(CG::ForEntryStmt::cast(o->header())->indexVar(), i);
    EXPECT_EQ(CG::ForEntryStmt::cast(n->header())->indexVar(), j);
    EXPECT_EQ(n->parent(), o);
    EXPECT_EQ(o->parent(), nullptr);
    CG::analysis::LoopDescriptor* w = loops.getLoopDescriptor(whileBody);
    ASSERT_NE(w, nullptr);
    // The while loop has no index variable to recognise it by; its header is a merge statement
    // instead of a for entry.
    EXPECT_TRUE(CG::MergeStmt::isa(w->header()));
    EXPECT_FALSE(w->contains(outerBody));
}

}  // namespace
