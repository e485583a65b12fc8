// Compiled code through the transformations that the coder interface runs next: the call-graph
// inliner puts the implementation (and its helpers) into the kernel, elimination drops what no
// kernel reaches, and the kernel still computes what it did.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "OztFixture.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "support/CallGraph.hpp"
#include "support/ScopeTools.hpp"
#include "xform/ElimUnreachableFcns.hpp"
#include "xform/FunctionInlining.hpp"

namespace {

using ozttest::OztTest;

// Each case compiles an algorithm, records what the kernel computes, inlines the calls, removes
// the unreachable functions, and runs the kernel again on the same inputs. The types are given as
// functions of a TypeFactory because the table is built without a fixture, and each test has a
// factory of its own. The results before and after must be equal.
struct InlineCase {
    const char* name;
    const char* impl;
    std::function<std::vector<CG::Type*>(CG::TypeFactory&)> ins;
    std::function<std::vector<CG::Type*>(CG::TypeFactory&)> outs;
    // Nested as runs, then the inputs of one run, then the numbers of one input; a scalar is a
    // list of one number.
    std::vector<std::vector<std::vector<double>>> runs;
};

std::vector<InlineCase> inlineCases()
{
    auto fx = [](CG::TypeFactory& f, unsigned w, int fl) { return f.fixptType(true, w, 1.0, -fl, 0.0); };
    std::vector<double> table;
    for (int k = 0; k < 12; ++k) {
        // The angles atan(2^-k), from 0.785398 at k = 0. The 12 entries must match the {12, 1}
        // table type and the count of 12 passed in the runs.
        table.push_back(std::atan(std::ldexp(1.0, -k)));
    }
    return {
        {"helpers_in_two_files", "alg_uses_helper", [=](CG::TypeFactory& f) { return std::vector<CG::Type*>{fx(f, 8, 4)}; },
         [=](CG::TypeFactory& f) { return std::vector<CG::Type*>{fx(f, 16, 8)}; }, {{{-2.5}}, {{0.25}}, {{7}}}},
        {"cordic_loop_and_two_outputs", "alg_cordic_sincos",
         [=](CG::TypeFactory& f) {
             return std::vector<CG::Type*>{fx(f, 16, 13), f.staticMatrixType(fx(f, 16, 13), {12, 1}), f.integerType(32, true),
                                           fx(f, 16, 14)};
         },
         [=](CG::TypeFactory& f) { return std::vector<CG::Type*>{fx(f, 16, 14), fx(f, 16, 14)}; },
         {{{0.5}, table, {12}, {0.6072529}}, {{-1.2}, table, {12}, {0.6072529}}}},
        {"nested_loops_and_element_writes", "alg_row_sums",
         [](CG::TypeFactory& f) { return std::vector<CG::Type*>{f.staticMatrixType(f.doubleType(), {2, 3})}; },
         [](CG::TypeFactory& f) { return std::vector<CG::Type*>{f.staticMatrixType(f.doubleType(), {2, 1})}; },
         {{{1, 2, 3, 4, 5, 6}}}},
    };
}

class InlineCompiled : public OztTest, public ::testing::WithParamInterface<InlineCase> {};

TEST_P(InlineCompiled, TheKernelHoldsItsImplementationAndComputesTheSame)
{
    const InlineCase& c = GetParam();
    CG::Fcn* k = compile(c.impl, c.ins(types()), c.outs(types()));
    ASSERT_NE(k, nullptr) << lastFailure;
    std::vector<std::vector<double>> before;
    for (const auto& in : c.runs) {
        // Recorded now, because the inliner rewrites the kernel in place.
        before.push_back(flatten(run(k, in)));
    }
    // The kernel's calls of the implementation must be inlined, as the coder interface marks them.
    for (CG::AbstractCallExpr* call : CG::CallGraph::callsIn(k)) {
        call->calleeFcn()->setFlags(4);
    }
    CG::CallGraph graph(common);
    EXPECT_TRUE(graph.getStartFcns().contains(k));
    EXPECT_TRUE(graph.getStartFcns().contains(reset));
    CG::FunctionInlining inlining(graph, ctx.pool());
    EXPECT_GT(inlining.transform(true, 1000000000, 1000000000, 1000000000, false, true), 0u);
    EXPECT_TRUE(CG::CallGraph::callsIn(k).empty()) << CG::Printer::print(k);
    // A new graph is needed: the first was built while the kernel still called its implementation,
    // so by that graph the implementation would still be reachable.
    CG::CallGraph fresh(common);
    CG::ElimUnreachableFcns elim(fresh);
    EXPECT_GT(elim.transform(), 0u);
    for (CG::Fcn* f : CG::functionsInScopeTree(common)) {
        EXPECT_TRUE(f->isExportedComplete()) << f->name() << " was not eliminated";
    }
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(k)), "") << CG::Printer::print(k);
    for (size_t i = 0; i < c.runs.size(); ++i) {
        // Compared without a tolerance, since inlining should leave the arithmetic and its order
        // as they were.
        EXPECT_EQ(flatten(run(k, c.runs[i])), before[i]) << "run " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InlineCompiled, ::testing::ValuesIn(inlineCases()),
                         [](const ::testing::TestParamInfo<InlineCase>& aInfo) { return std::string(aInfo.param.name); });

}  // namespace
