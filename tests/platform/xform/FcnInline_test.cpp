// Inlining: the caller computes the same after the callee's body took the call's place.
#include "xform/FcnInline.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace {

using CG::AbstractCallExpr;
using CG::Expr;

// Builds callees and callers by hand, inlines one call at a time and checks that the caller still
// verifies and computes the same values. The constructor prepares two callees, triple with a loop
// and a branch and split with two outputs; each test builds its own caller around a call. Most
// successful cases go through inlineAndCompare, while the others check fixed results or that a
// refused call stays where it was.
class FcnInlineTest : public ::testing::Test {
protected:
    FcnInlineTest()
    {
        // triple(u) -> y: y = 0; for (i = 0; i <= 2; i++) { if (u > 0) y = y + u; else y = y - 1; }
        triple = CG::FcnBuilder(module, "triple", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
        auto f = facade(triple);
        CG::Var* y = triple->outputVar(0);
        CG::Var* i = f->localV(f->indexT(), "i");
        CG::Region* body = f->ifR(f->greaterThanE(f->derefE(triple->inputVar(0)), f->numericConstE(d(), 0)),
                                  f->basicBlockR(f->assignS(y, f->addE(f->derefE(y), f->derefE(triple->inputVar(0))))),
                                  f->basicBlockR(f->assignS(y, f->minusE(f->derefE(y), f->numericConstE(d(), 1)))));
        CG::Region* all = f->basicBlockR(f->assignS(y, f->numericConstE(d(), 0)));
        // The bound is inclusive, so the body runs three times: triple(0.5) gives 1.5, and
        // triple(-2) takes the else branch each time and gives -3.
        all->append(f->forLoopR(i, f->sint32E(2), body));
        f->insertRegionAtEnd(all);
        // split(u) -> (a, b): a = u * 2, b = u - 2
        split = CG::FcnBuilder(module, "split", ctx.pool()).addInput("u", d()).addOutput("a", d()).addOutput("b", d()).create();
        auto s = facade(split);
        s->insertRegionAtEnd(s->basicBlockR(
            {s->assignS(split->outputVar(0), s->multiplyE(s->derefE(split->inputVar(0)), s->numericConstE(d(), 2))),
             s->assignS(split->outputVar(1), s->minusE(s->derefE(split->inputVar(0)), s->numericConstE(d(), 2)))}));
    }

    CG::Type* d() { return ctx.types().doubleType(); }
    std::unique_ptr<CG::FixptConstructionFacade> facade(CG::Fcn* aFcn)
    {
        return std::unique_ptr<CG::FixptConstructionFacade>(new CG::FixptConstructionFacade(aFcn, &checker));
    }
    std::vector<double> outputs(CG::Fcn* aFcn, double aInput)
    {
        // A new interpreter for each run, so no state carries over from one input to the next. The
        // results come in the order of the function's outputs.
        CG::Interpreter interp(&ctx);
        std::vector<double> result;
        for (const CG::Value& v : interp.run(aFcn, {interp.make(d(), aInput)})) {
            result.push_back(v.toDouble());
        }
        return result;
    }
    // Inlines the call and checks that the caller computes what it did.
    void inlineAndCompare(CG::Fcn* aCaller, AbstractCallExpr* aCall)
    {
        // Inlining rewrites aCaller in place, so its results have to be taken first. The inputs
        // lead triple into both branches, even where the caller adds 1 to them: -2 becomes -1,
        // still negative.
        std::vector<std::vector<double>> before;
        for (double in : {-2.0, 0.5, 3.0}) {
            before.push_back(outputs(aCaller, in));
        }
        CG::FcnInline inliner(aCaller, aCall);
        // A failed ASSERT returns from this helper only, and needs it to return void; the calling
        // test goes on after it.
        ASSERT_TRUE(inliner.do_inline_with_no_sanity_checking());
        // Each test that inlines successfully compacts the graph before it verifies or runs the
        // caller.
        aCaller->cfg()->makeCompact();
        EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(aCaller)), "");
        // The call node is out of the graph, yet the object can still be asked about it.
        EXPECT_FALSE(aCall->isAttached());
        size_t k = 0;
        // Must list the same inputs in the same order as the loop above, because k pairs the
        // results by position.
        for (double in : {-2.0, 0.5, 3.0}) {
            EXPECT_EQ(outputs(aCaller, in), before[k++]) << "input " << in;
        }
        // Suits callees that make no calls themselves, as triple and split do: a call that came in
        // with the inlined body would be found here as well.
        for (CG::Node* n = aCaller->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
            EXPECT_FALSE(AbstractCallExpr::isa(n)) << "a call is left";
        }
    }

    // The members are initialised in this order before the constructor body runs, which already
    // uses all three of ctx, module and checker to build the callees.
    CG_Ctx ctx;
    CG::Scope* module = ctx.createScope("module");
    CG::CoreDomainTypeChecker checker{&ctx};
    CG::Fcn* triple = nullptr;
    CG::Fcn* split = nullptr;
};

TEST_F(FcnInlineTest, ACallThatIsTheWholeRightSideOfAnAssignment)
{
    CG::Fcn* caller = CG::FcnBuilder(module, "caller", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    auto f = facade(caller);
    // The argument is an expression rather than a plain variable, so its value has to be stored
    // once in the copy of triple's input before the loop reads it.
    auto* call = AbstractCallExpr::cast(f->callE(triple, {f->addE(f->derefE(caller->inputVar(0)), f->numericConstE(d(), 1))}));
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(caller->outputVar(0), call)));
    inlineAndCompare(caller, call);
    // The callee's u and y clash with names of the caller and become u_1 and y_1, while i is free
    // and keeps its name. The copied output reaches the caller's y only in the last statement.
    EXPECT_EQ(CG::Printer::print(caller),
              "fcn caller(double u) -> (double y)\n{\n    double u_1;\n    double y_1;\n    int32 i;\n\n"
              "    u_1 = u + 1.0;\n    y_1 = 0.0;\n    for (i = 0; i <= 2; i++) {\n        if (u_1 > 0.0) {\n"
              "            y_1 = y_1 + u_1;\n        } else {\n            y_1 = y_1 - 1.0;\n        }\n    }\n"
              "    y = y_1;\n}\n");
}

TEST_F(FcnInlineTest, ANestedCallIsHoistedFirst)
{
    CG::Fcn* caller = CG::FcnBuilder(module, "caller", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    auto f = facade(caller);
    auto* call = AbstractCallExpr::cast(f->callE(triple, {f->derefE(caller->inputVar(0))}));
    // The call is one factor of a product, and a loop cannot stand inside an expression, so the
    // call first needs a statement of its own. For u = 3 the caller gives 9 * 2 = 18.
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(caller->outputVar(0), f->multiplyE(call, f->numericConstE(d(), 2)))));
    inlineAndCompare(caller, call);
}

TEST_F(FcnInlineTest, MultiOutputCallsWriteThroughTheirAddresses)
{
    CG::Fcn* caller = CG::FcnBuilder(module, "caller", ctx.pool()).addInput("u", d()).addOutput("p", d()).addOutput("q", d()).create();
    auto f = facade(caller);
    // The targets are crossed on purpose of the check: split's first output a goes to q, its
    // second output b to p. Outputs matched by name or in the caller's order would give other
    // results.
    auto* call = AbstractCallExpr::cast(f->multiOutputCallE(split, {f->derefE(caller->inputVar(0))},
                                                            {f->varE(caller->outputVar(1)), f->varE(caller->outputVar(0))}));
    f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
    inlineAndCompare(caller, call);
    // For u = 5, p receives b = 5 - 2 = 3 and q receives a = 5 * 2 = 10; the results are listed as
    // p, then q.
    EXPECT_EQ(outputs(caller, 5.0), (std::vector<double>{3.0, 10.0}));
}

TEST_F(FcnInlineTest, ABareCallRunsTheBodyForNothingAndVariablesOfTheCallerStayTheirs)
{
    // counted(u) -> y reads and writes the caller's variable "count".
    CG::Fcn* caller = CG::FcnBuilder(module, "caller", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    auto f = facade(caller);
    // count is a local of caller, though the body of counted uses it. The inlined body must go on
    // using this very variable: with a copy of it, the addition would miss the 10 that caller
    // stored.
    CG::Var* count = f->localV(d(), "count");
    CG::Fcn* counted = CG::FcnBuilder(module, "counted", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    auto c = facade(counted);
    c->insertRegionAtEnd(c->basicBlockR({c->assignS(count, c->addE(c->derefE(count), c->derefE(counted->inputVar(0)))),
                                         c->assignS(counted->outputVar(0), c->derefE(count))}));
    auto* call = AbstractCallExpr::cast(f->callE(counted, {f->derefE(caller->inputVar(0))}));
    // No one takes the result of the call, but its write to count has to remain, between the store
    // of 10 and the read into y.
    f->insertRegionAtEnd(f->basicBlockR({f->assignS(count, f->numericConstE(d(), 10)), f->exprS(call),
                                         f->assignS(caller->outputVar(0), f->derefE(count))}));
    CG::FcnInline inliner(caller, call);
    ASSERT_TRUE(inliner.do_inline_with_no_sanity_checking());
    caller->cfg()->makeCompact();
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(caller)), "");
    // 10 + 2.5, so the body ran exactly once and on the caller's count.
    EXPECT_EQ(outputs(caller, 2.5), std::vector<double>{12.5});
}

TEST_F(FcnInlineTest, CallsOfFunctionsWithoutBodyAreNotInlined)
{
    CG::Fcn* declared = CG::FcnBuilder(module, "declared", ctx.pool()).addInput("u", d()).addOutput("y", d()).setNoBody().create();
    CG::Fcn* caller = CG::FcnBuilder(module, "caller", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    auto f = facade(caller);
    auto* call = AbstractCallExpr::cast(f->callE(declared, {f->derefE(caller->inputVar(0))}));
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(caller->outputVar(0), call)));
    CG::FcnInline inliner(caller, call);
    // Despite its name the method does refuse some calls, and reports that by returning false.
    // Here there is no body to copy, and the call must stay in the graph.
    EXPECT_FALSE(inliner.do_inline_with_no_sanity_checking());
    EXPECT_TRUE(call->isAttached());
}

TEST_F(FcnInlineTest, VariablesOfScopesNestedInTheCalleeAreCopiedToo)
{
    // nested(u) -> y: v = u + 1 (v in a scope nested in the local scope); y = v * 2.
    CG::Fcn* nested = CG::FcnBuilder(module, "nested", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    CG::Scope* inner = ctx.createScope("inner", nested->localScope());
    // Created through the context and added to inner by hand, since localV would put the variable
    // into the local scope itself. A copy that looked only at the local scope's own symbols would
    // miss v.
    CG::Var* v = ctx.newVar(ctx.intern("v"), d(), CG::Var::LOCAL, 0, nested);
    inner->addSymbol(v);
    auto n = facade(nested);
    n->insertRegionAtEnd(n->basicBlockR({n->assignS(v, n->addE(n->derefE(nested->inputVar(0)), n->numericConstE(d(), 1))),
                                         n->assignS(nested->outputVar(0), n->multiplyE(n->derefE(v), n->numericConstE(d(), 2)))}));
    CG::Fcn* caller = CG::FcnBuilder(module, "caller", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    auto f = facade(caller);
    auto* call = AbstractCallExpr::cast(f->callE(nested, {f->derefE(caller->inputVar(0))}));
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(caller->outputVar(0), call)));
    // The interpreter runs only variables of a local scope itself, so the values are worked out:
    // y = (u + 1) * 2.
    CG::FcnInline inliner(caller, call);
    ASSERT_TRUE(inliner.do_inline_with_no_sanity_checking());
    caller->cfg()->makeCompact();
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(caller)), "");
    // (3 + 1) * 2 = 8, and below (-0.5 + 1) * 2 = 1. That the interpreter can run the caller at
    // all means the copy of v is in the caller's local scope.
    EXPECT_EQ(outputs(caller, 3.0), std::vector<double>{8.0});
    EXPECT_EQ(outputs(caller, -0.5), std::vector<double>{1.0});
}

TEST_F(FcnInlineTest, ACallWhoseInputsDoNotMatchTheCalleeIsNotInlined)
{
    CG::Fcn* caller = CG::FcnBuilder(module, "caller", ctx.pool()).addInput("u", d()).addOutput("y", d()).create();
    auto f = facade(caller);
    CG::NodeFactory nodes(caller->cfg());
    // triple has one input and this call passes two. The node comes straight from the node
    // factory, not from the facade's callE as in the other tests.
    CG::CallExpr* call = nodes.callExpr(triple, {f->derefE(caller->inputVar(0)), f->derefE(caller->inputVar(0))});
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(caller->outputVar(0), call)));
    CG::FcnInline inliner(caller, call);
    EXPECT_FALSE(inliner.do_inline_with_no_sanity_checking());
    // A refusal must leave the caller as it was, with the call still the right side of its
    // assignment.
    EXPECT_TRUE(call->isAttached());
}

}  // namespace
