// Scripted algorithms end to end: calls lowered through ALG::AlgorithmLowerModule and the
// authoring entry point become calls of utility functions whose bodies the script compiler
// built from the fixtures, run in the interpreter; the wrapper source; compile errors.
#include <cmath>

#include "ScriptedFixture.hpp"
#include "lowering/algorithmlowermodule.hpp"
#include "oztinterface/codercallback.hpp"
#include "oztinterface/coderinterface.hpp"
#include "qxir/Assert.hpp"
#include "services/vzpPrintf.hpp"

using namespace qxtest;

namespace {

const CG::AlgorithmIntrinsic SCALE = CG::SCRIPTED_ALGORITHM_11;
const CG::AlgorithmIntrinsic SUMDIFF = CG::SCRIPTED_ALGORITHM_48;

struct Placement {
    const char* name;
    bool inlineCode;
    bool useUtilityScope;
};

void PrintTo(const Placement& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class ScriptedPlacementTest : public ScriptedTest, public ::testing::WithParamInterface<Placement> {};

}  // namespace

// y = alg_scale(u) lowers to the compiled body, shared in the utility scope or kept in the
// module, inlined at the call when inline code is asked for; nothing of the compilation stays.
TEST_P(ScriptedPlacementTest, SingleOutputCallRunsTheCompiledImplementation)
{
    const Placement& c = GetParam();
    scripted(SCALE, "alg_scale", c.inlineCode);
    CG::Fcn* f = callFcn("f", Callee::algorithm(SCALE).inlined(c.inlineCode), {dbl()}, dbl());
    EntryFlags flags = c.useUtilityScope ? EntryFlags() : EntryFlags().utilitiesInModule();
    lower(flags);

    CG::Scope* home = c.useUtilityScope ? utilities : module;
    CG::Fcn* util = fcnNamed(home, "rt_algorithm11d_snf");
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(calleesOf(util), std::vector<std::string>{});
    std::vector<std::string> called;
    if (!c.inlineCode) {
        called.push_back("rt_algorithm11d_snf");
    }
    EXPECT_EQ(calleesOf(f), called);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    std::vector<std::string> moduleFcns{"f"};
    if (!c.useUtilityScope) {
        moduleFcns.push_back("rt_algorithm11d_snf");
    }
    EXPECT_EQ(functionNames(module), moduleFcns);
    EXPECT_EQ(verifyAll(), "");
    for (double u : {-2.0, 0.0, 0.5, 3.0, 1e6}) {
        EXPECT_TRUE(closeInUlps(runDouble(f, {u}), 3.25 * u + 1)) << u;
        EXPECT_TRUE(closeInUlps(runDouble(util, {u}), 3.25 * u + 1)) << u;
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, ScriptedPlacementTest,
                         ::testing::Values(Placement{"SharedInlined", true, true}, Placement{"SharedCalled", false, true},
                                           Placement{"ModuleInlined", true, false},
                                           Placement{"ModuleCalled", false, false}),
                         [](const ::testing::TestParamInfo<Placement>& aInfo) { return aInfo.param.name; });

// [s, d] = alg_sumdiff(a, b): the multi-output placeholder call becomes a multi-output call of the
// kernel, inlined.
TEST_F(ScriptedTest, MultiOutputCallRunsTheCompiledImplementation)
{
    scripted(SUMDIFF, "alg_sumdiff", false);
    CG::Fcn* f = makeFcn("f", {dbl(), dbl()}, {dbl(), dbl()});
    auto fb = facade(f);
    std::vector<CG::Var*> outs{f->outputVar(0), f->outputVar(1)};
    CG::AbstractCallExpr* call = fb->getIntrinsicFcnCall(SUMDIFF, {dbl(), dbl()}, {dbl(), dbl()},
                                                         {fb->derefE(f->inputVar(0)), fb->derefE(f->inputVar(1))},
                                                         nullptr, nullptr, &outs);
    fb->insertRegionAtEnd(fb->basicBlockR(fb->exprS(call)));
    lower();
    CG::Fcn* util = fcnNamed(utilities, "rt_algorithm48d_snf");
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(calleesOf(util), std::vector<std::string>{});
    EXPECT_EQ(calleesOf(f), std::vector<std::string>{"rt_algorithm48d_snf"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(verifyAll(), "");
    for (auto ab : std::vector<std::pair<double, double>>{{1, 2}, {-3.5, 0.25}, {0, 0}}) {
        auto out = interp().run(f, {interp().make(dbl(), ab.first), interp().make(dbl(), ab.second)});
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].toDouble(), ab.first + ab.second);
        EXPECT_EQ(out[1].toDouble(), ab.first - ab.second);
    }
}

// A call of the same algorithm met in a later pass, or in a later iteration of the same driver,
// calls the utility function compiled for the first one; nothing is compiled again.
TEST_F(ScriptedTest, ALaterCallOfTheAlgorithmCallsTheSameUtilityFunction)
{
    scripted(SCALE, "alg_scale", false);
    CG::Fcn* f = callFcn("f", Callee::algorithm(SCALE).inlined(false), {dbl()}, dbl());
    lower();
    CG::Fcn* g = callFcn("g", Callee::algorithm(SCALE).inlined(false), {dbl()}, dbl());
    size_t functionsBefore = allFunctions().size();
    lower();
    EXPECT_EQ(calleesOf(f), std::vector<std::string>{"rt_algorithm11d_snf"});
    EXPECT_EQ(calleesOf(g), std::vector<std::string>{"rt_algorithm11d_snf"});
    EXPECT_EQ(allFunctions().size(), functionsBefore);

    // One driver, two iterations: the second finds the function in the driver's cache.
    CG::Fcn* h1 = callFcn("h1", Callee::algorithm(SCALE).inlined(false), {sgl()}, sgl());
    auto d = driver(&ALG::CoderTable::standard());
    EXPECT_EQ(d->lowerFcn(h1), 0);
    EXPECT_EQ(d->getCoderInterface()->run(), 1u);
    CG::Fcn* h2 = callFcn("h2", Callee::algorithm(SCALE).inlined(false), {sgl()}, sgl());
    EXPECT_EQ(d->lowerFcn(h2), 1);
    EXPECT_EQ(d->getCoderInterface()->run(), 0u);
    EXPECT_EQ(calleesOf(h1), std::vector<std::string>{"rt_algorithm11f_snf"});
    EXPECT_EQ(calleesOf(h2), std::vector<std::string>{"rt_algorithm11f_snf"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(h2, {2.0}), 7.5);
}

// The authoring entry point lowers a scope's scripted call to its fixpoint.
TEST_F(ScriptedTest, AuthoringLoweringCompilesAScriptedCall)
{
    scripted(SCALE, "alg_scale", false);
    CG::Fcn* f = callFcn("f", Callee::algorithm(SCALE).inlined(false), {dbl()}, dbl());
    ALG::CoderAuthoringLowering(module, ctx->pool(), "authoring", false, nullptr, nullptr);
    EXPECT_EQ(calleesOf(f), std::vector<std::string>{"rt_algorithm11d_snf"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(f, {-2.0}), -5.5);
}

// A helper that the implementation calls from another file is inlined and eliminated.
TEST_F(ScriptedTest, HelpersOfTheImplementationAreInlined)
{
    scripted(SUMDIFF, "alg_square_sum", false);
    ctx->algorithmDefaults(SUMDIFF).loweredByOZT = true;
    CG::Fcn* f = callFcn("f", Callee::algorithm(SUMDIFF).inlined(false), {dbl(), dbl()}, dbl());
    lower();
    CG::Fcn* util = fcnNamed(utilities, "rt_algorithm48d_snf");
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(calleesOf(util), std::vector<std::string>{});
    EXPECT_EQ(functionNames(module), std::vector<std::string>{"f"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(f, {3.0, -4.0}), 25.0);
}

// Two scripted algorithms in one function: the records are compiled and moved in the order they
// were queued, so two runs make the same IR.
TEST_F(ScriptedTest, RecordsAreHandledInQueueOrderAndTheOutputRepeats)
{
    auto build = [](ScriptedTest& aTest) {
        aTest.scripted(SCALE, "alg_scale", false);
        aTest.scripted(SUMDIFF, "alg_square_sum", false);
        CG::Fcn* f = aTest.makeFcn("f", {aTest.dbl()}, {aTest.dbl()});
        auto fb = aTest.facade(f);
        CG::Expr* a = fb->getIntrinsicFcnCall(SUMDIFF, {aTest.dbl(), aTest.dbl()}, {aTest.dbl()},
                                              {fb->derefE(f->inputVar(0)), fb->derefE(f->inputVar(0))}, nullptr);
        CG::Expr* b = fb->getIntrinsicFcnCall(SCALE, {aTest.dbl()}, {aTest.dbl()}, {fb->derefE(f->inputVar(0))}, nullptr);
        fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), fb->addE(a, b))));
        for (CG::Symbol* s : aTest.ctx->calleeScope()->symbols()) {
            CG::CalleeFcn::cast(s)->attributes().generateInlinedCode = false;
        }
        return f;
    };
    CG::Fcn* f = build(*this);
    auto d = driver(&ALG::CoderTable::standard());
    d->lowerFcn(f);
    std::vector<CG::AbstractCallExpr*> queued = d->getCoderInterface()->queuedCalls();
    ASSERT_EQ(queued.size(), 2u);
    // The driver visits the last-found call first: the scale call is queued before the other.
    EXPECT_EQ(std::string(queued[0]->cfg()->fcn()->name()), "rt_algorithm11d_snf");
    EXPECT_EQ(std::string(queued[1]->cfg()->fcn()->name()), "rt_algorithm48d_snf");
    EXPECT_EQ(d->getCoderInterface()->run(), 1u);
    d.reset();
    EXPECT_EQ(runDouble(f, {3.0}), 18.0 + 10.75);
    std::string first = CG::Printer::print(module) + CG::Printer::print(utilities);

    struct Other : ScriptedTest {
        void TestBody() override {}
    } other;
    CG::Fcn* f2 = build(other);
    other.lower();
    lower();
    EXPECT_EQ(other.runDouble(f2, {3.0}), 28.75);
    EXPECT_EQ(CG::Printer::print(other.module) + CG::Printer::print(other.utilities),
              CG::Printer::print(module) + CG::Printer::print(utilities));
    EXPECT_EQ(first, CG::Printer::print(module) + CG::Printer::print(utilities));
}

// The wrapper source around an implementation, byte for byte.
TEST_F(ScriptedTest, WrapperTextNamesTheKernelAndCallsTheImplementation)
{
    struct Case {
        unsigned ins;
        unsigned outs;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {1, 1, "function [y] = kernel_p( u )\n[y] = impl( u );\n"},
             {2, 2, "function [y0, y1] = kernel_p( u0, u1 )\n[y0, y1] = impl( u0, u1 );\n"},
             {0, 1, "function [y] = kernel_p(  )\n[y] = impl(  );\n"},
             {3, 1, "function [y] = kernel_p( u0, u1, u2 )\n[y] = impl( u0, u1, u2 );\n"},
             {1, 0, "function [] = kernel_p( u )\n[] = impl( u );\n"},
         }) {
        CG::Fcn* kernel = makeFcn("kernel_p", std::vector<CG::Type*>(c.ins, dbl()), std::vector<CG::Type*>(c.outs, dbl()));
        EXPECT_EQ(ALG::CoderCallback::wrapperText(kernel, "impl"), c.text);
        CG::cg_fcn_destroy(kernel);
    }
    for (const char* name : {"alg", "_a1", "A_b_9"}) {
        EXPECT_TRUE(ALG::CoderCallback::isPlainIdentifier(name)) << name;
    }
    for (const char* name : {"", "1a", "alg.qn", "a b", "f( u );\n[y] = g", "a%d"}) {
        EXPECT_FALSE(ALG::CoderCallback::isPlainIdentifier(name)) << name;
    }
}
