// The inlining decisions of the coder interface: calls redirected to the utility function that
// carries the compiled body, inlined at the site where inline code is asked for and the call is
// not element-wise, marked as scalar kernels for element-wise calls; and the marking of the
// implementation functions that kernels call.
#include "ScriptedFixture.hpp"
#include "oztinterface/coderinliner.hpp"
#include "oztinterface/coderinterface.hpp"
#include "support/CallGraph.hpp"

using namespace qxtest;

namespace {

const CG::AlgorithmIntrinsic SCALE = CG::SCRIPTED_ALGORITHM_11;

struct Decision {
    const char* name;
    bool inlineCode;
    bool elementwise;
    // Outcome: the call at the site is gone (inlined), the utility function is a scalar kernel.
    bool inlinedAtSite;
    bool scalarKernel;
};

void PrintTo(const Decision& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class InlineDecisionTest : public ScriptedTest, public ::testing::WithParamInterface<Decision> {};

}  // namespace

TEST_P(InlineDecisionTest, FollowsTheTable)
{
    const Decision& c = GetParam();
    scripted(SCALE, "alg_scale", c.inlineCode);
    CG::Type* m = t().staticMatrixType(dbl(), {3});
    CG::Type* io = c.elementwise ? m : dbl();
    CG::Fcn* f = makeFcn("f", {io}, {io});
    auto fb = facade(f);
    CG::AbstractCallExpr* scalar = fb->getIntrinsicFcnCall(SCALE, {dbl()}, {dbl()}, {fb->numericConstE(dbl(), 0)}, nullptr);
    fb->insertRegionAtEnd(
        fb->basicBlockR(fb->assignS(f->outputVar(0), fb->callE(scalar->calleeFcn(), {fb->derefE(f->inputVar(0))}, io))));
    lower();
    ASSERT_EQ(verifyAll(), "");
    CG::Fcn* util = fcnNamed(utilities, "rt_algorithm11d_snf");
    ASSERT_NE(util, nullptr);
    std::vector<std::string> called;
    if (!c.inlinedAtSite) {
        called.push_back("rt_algorithm11d_snf");
    }
    EXPECT_EQ(calleesOf(f), called);
    EXPECT_EQ(util->isScalarKernel(), c.scalarKernel);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    CG::Interpreter& run = interp();
    if (c.elementwise) {
        EXPECT_EQ(run.run(f, {run.makeMatrix(m, {0, 1, -2})})[0].toString(), "[1, 4.25, -5.5]");
    } else {
        EXPECT_EQ(runDouble(f, {2.0}), 7.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, InlineDecisionTest,
                         ::testing::Values(Decision{"InlineScalar", true, false, true, false},
                                           Decision{"InlineElementwise", true, true, false, true},
                                           Decision{"CalledScalar", false, false, false, false},
                                           Decision{"CalledElementwise", false, true, false, false}),
                         [](const ::testing::TestParamInfo<Decision>& aInfo) { return aInfo.param.name; });

// The predicate accepts only calls of registered utility functions.
TEST_F(ScriptedTest, ThePredicateRefusesCallsOfOtherFunctions)
{
    CoderInterface coders(module, 0);
    ALG::CoderPredicate predicate(&coders);
    CG::Fcn* g = makeFcn("g", {dbl()}, {dbl()});
    CG::Fcn* f = makeFcn("f", {dbl()}, {dbl()});
    auto fb = facade(f);
    CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(fb->callE(g, {fb->derefE(f->inputVar(0))}));
    fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), call)));
    EXPECT_FALSE(predicate.shouldInlineCall(call));
}

// In a hand-built Common Scope: a kernel calling its implementation twice marks it once, a call
// of another function is not marked, a function that is not exported complete starts nothing,
// and a reset function without a graph is passed over.
TEST_F(ScriptedTest, KernelsMarkTheirImplementationMustInline)
{
    CG::Scope* common = ctx->createScope("Common Scope");
    CG::Scope* session = ctx->createScope("Session Scope", common);
    CG::Fcn* impl = makeFcn("alg_impl", {dbl()}, {dbl()}, session);
    CG::Fcn* other = makeFcn("other", {dbl()}, {dbl()}, session);
    CG::Fcn* kernel = makeFcn("kernel_p", {dbl()}, {dbl()}, session);
    CG::Fcn* loose = makeFcn("loose", {dbl()}, {dbl()}, session);
    CG::Fcn* reset = ctx->newFcn(ctx->intern("init_p"), 0, false, 1);
    session->addSymbol(reset);
    kernel->setIsExportedComplete(true);
    reset->setIsExportedComplete(true);
    for (CG::Fcn* caller : {kernel, loose}) {
        auto fb = facade(caller);
        CG::Expr* twice = fb->addE(fb->callE(impl, {fb->derefE(caller->inputVar(0))}),
                                   fb->callE(impl, {fb->derefE(caller->inputVar(0))}));
        fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(caller->outputVar(0), fb->addE(twice, fb->callE(other, {twice->clone()})))));
    }
    // The record of the kernel: its placeholder call is any call whose callee is named like it.
    CG::Fcn* util = makeFcn("p", {dbl()}, {dbl()});
    auto ub = facade(util);
    CG::AbstractCallExpr* placeholder = CG::AbstractCallExpr::cast(ub->callE(util, {ub->derefE(util->inputVar(0))}));
    ctx->algorithmDefaults(SCALE).scriptPath = "/d/alg_impl";
    CG::AbstractCallExpr* alg = CG::AbstractCallExpr::cast(
        ub->getIntrinsicFcnCall(SCALE, {dbl()}, {dbl()}, {ub->derefE(util->inputVar(0))}, nullptr));
    CoderInterface coders(module, 0);
    CoderFcnInfo record(coders.getOztCtx(), alg->calleeFcn(), util, placeholder, alg, false);
    EXPECT_EQ(record.mImplName, "alg_impl");
    EXPECT_EQ(record.mImplDir, "/d");
    record.mOutputFcn = kernel;
    CG::IdMap<CG::AbstractCallExpr*, CoderFcnInfo*> records(ctx->pool(), 5);
    records.insert(placeholder, &record);

    CoderTransformInline transform(common, &records);
    CG::CallGraph graph(common);
    graph.getStartFcns().clear();
    transform.markMustInlineCallees(graph.getStartFcns());
    EXPECT_EQ(graph.getStartFcns().items(), (std::vector<CG::Fcn*>{kernel, reset}));
    EXPECT_TRUE(impl->testFlags(CG_Obj::FLAG_MUST_INLINE));
    EXPECT_FALSE(other->testFlags(CG_Obj::FLAG_MUST_INLINE));
    impl->clearFlags(CG_Obj::FLAG_MUST_INLINE);
    // Only the kernel's calls count: the same calls in a function that is no kernel mark nothing.
    kernel->setIsExportedComplete(false);
    graph.getStartFcns().clear();
    transform.markMustInlineCallees(graph.getStartFcns());
    EXPECT_EQ(graph.getStartFcns().items(), std::vector<CG::Fcn*>{reset});
    EXPECT_FALSE(impl->testFlags(CG_Obj::FLAG_MUST_INLINE));
    EXPECT_FALSE(loose->testFlags(CG_Obj::FLAG_MUST_INLINE));
}
