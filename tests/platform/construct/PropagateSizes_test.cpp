// Type settlement of new nodes: calls built without a type get their callee's result type,
// an explicit type wins, apply settles every call of a function, and the uses are counted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "construct/PropagateSizes.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace {

using CG::Expr;
using CG::Type;
using KMZCG::KMZCGType;
using KMZCG::PropagateSizes;

// Each test gets a context, module scope and checker of its own, but the counts of PropagateSizes
// are static and outlive a test. They are therefore reset on both sides: a test starts from zero
// whatever ran before it and leaves nothing behind for the next.
class PropagateSizesTest : public ::testing::Test {
protected:
    PropagateSizesTest() : ctx(new CG_Ctx()), module(ctx->createScope("module")), checker(ctx.get())
    {
        PropagateSizes::resetCounts();
    }
    ~PropagateSizesTest() override { PropagateSizes::resetCounts(); }

    CG::TypeFactory& types() { return ctx->types(); }
    Type* dbl() { return types().doubleType(); }
    Type* sgl() { return types().singleType(); }
    Type* intT(unsigned aBits, bool aSigned = true) { return types().integerType(aBits, aSigned); }

    // Inputs and outputs are added in list order, so the first entry of aOutputs becomes output 0,
    // the one whose type a call takes. With aBody false the function is only a signature, enough
    // for a callee, since settling a call reads its callee's result type and not its body.
    CG::Fcn* makeFcn(const char* aName, std::vector<std::pair<const char*, Type*>> aInputs,
                     std::vector<std::pair<const char*, Type*>> aOutputs, bool aBody = true)
    {
        CG::FcnBuilder b(module, aName, ctx->pool());
        for (auto& in : aInputs) {
            b.addInput(in.first, in.second);
        }
        for (auto& out : aOutputs) {
            b.addOutput(out.first, out.second);
        }
        if (!aBody) {
            b.setNoBody();
        }
        return b.create();
    }
    std::unique_ptr<CG::FixptConstructionFacade> facade(CG::Fcn* aFcn)
    {
        return std::unique_ptr<CG::FixptConstructionFacade>(new CG::FixptConstructionFacade(aFcn, &checker, module));
    }
    // A call of aCallee built in aIn's graph without a type.
    CG::AbstractCallExpr* untypedCall(CG::Fcn* aIn, CG::Fcn* aCallee, const std::vector<Expr*>& aInputs)
    {
        CG::NodeFactory nf(aIn->cfg());
        // The null type leaves the call unsettled, the state these tests start from. The facade's
        // callE is used instead where a call should already have a type.
        return nf.callExpr(nf.constExpr(aCallee), aInputs, nullptr);
    }
    // An empty string means that the verifier found nothing, so tests compare the result with "".
    std::string verify(const CG::Fcn* aFcn) { return CG::Verifier::report(CG::Verifier::verify(aFcn)); }

    // The order of these members matters: module and checker are initialised from ctx, and as
    // members are destroyed in reverse order, the checker goes before the context it was built on.
    std::unique_ptr<CG_Ctx> ctx;
    CG::Scope* module;
    CG::CoreDomainTypeChecker checker;
};

TEST_F(PropagateSizesTest, AnUntypedCallGetsItsCalleesResultTypeAlsoInAnotherFunction)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Type*>> outputs;
        Type* expected;
    };
    // With two outputs the call takes the type of the first, here single and not int8; with none
    // it becomes void, so its type is still not null.
    std::vector<Case> cases = {
        {"double result", {{"y", dbl()}}, dbl()},
        {"int16 result", {{"y", intT(16)}}, intT(16)},
        {"first of two outputs", {{"y0", sgl()}, {"y1", intT(8)}}, sgl()},
        {"no outputs", {}, types().voidType()},
    };
    // The propagator is bound to a function that holds none of the calls below, which shows that
    // propNode works on the node it is given, whichever graph that node is in.
    CG::Fcn* bound = makeFcn("bound", {}, {});
    PropagateSizes prop(bound);
    for (const Case& c : cases) {
        // The distance of c from the start of the vector is its index, giving callee_0 to
        // callee_3, so the functions created in the one module have distinct names. This needs c
        // to be a reference into the vector, not a copy.
        std::string name = std::string("callee_") + std::to_string(&c - cases.data());
        CG::Fcn* callee = makeFcn(name.c_str(), {{"u", dbl()}}, c.outputs, false);
        CG::Fcn* host = makeFcn((name + "_host").c_str(), {{"x", dbl()}}, {});
        auto f = facade(host);
        CG::AbstractCallExpr* call = untypedCall(host, callee, {f->derefE(host->inputVar(0))});
        ASSERT_EQ(call->type(), nullptr) << c.name;
        prop.propNode(call);
        EXPECT_EQ(call->type(), c.expected) << c.name;
        // The call enters the graph only after it has been settled, so the verifier checks the
        // type propNode gave it.
        f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
        EXPECT_EQ(verify(host), "") << c.name;
    }
}

TEST_F(PropagateSizesTest, AnExplicitTypeWinsAndAnEmptyOneFallsBackToTheCallee)
{
    CG::Fcn* callee = makeFcn("callee", {{"u", dbl()}}, {{"y", dbl()}}, false);
    CG::Fcn* host = makeFcn("host", {{"x", dbl()}}, {});
    auto f = facade(host);
    struct Case {
        const char* name;
        Expr* node;
        KMZCGType type;
        Type* expected;
    };
    // A type that held int32 and was then reset must count as empty, just like a
    // default-constructed one; otherwise the call given it below would become int32 instead of
    // double.
    KMZCGType emptied(intT(32));
    emptied.reset();
    // An explicit type replaces even a type already set, and need not match the callee: the double
    // call becomes int32. An empty type fills in only what is missing, so the call typed int8
    // stays int8 although its callee returns double. The nodes are never inserted into the host's
    // graph, so these mismatches reach no verifier.
    std::vector<Case> cases = {
        {"untyped call, explicit", untypedCall(host, callee, {f->derefE(host->inputVar(0))}), KMZCGType(sgl()), sgl()},
        {"typed call, explicit", f->callE(callee, {f->derefE(host->inputVar(0))}), KMZCGType(intT(32)), intT(32)},
        {"other node, explicit", f->addE(f->derefE(host->inputVar(0)), f->derefE(host->inputVar(0)), dbl()),
         KMZCGType(sgl()), sgl()},
        {"untyped call, empty", untypedCall(host, callee, {f->derefE(host->inputVar(0))}), KMZCGType(), dbl()},
        {"untyped call, emptied", untypedCall(host, callee, {f->derefE(host->inputVar(0))}), emptied, dbl()},
        {"typed call, empty", f->callE(callee, {f->derefE(host->inputVar(0))}, intT(8)), KMZCGType(), intT(8)},
        {"other node, empty", f->addE(f->derefE(host->inputVar(0)), f->derefE(host->inputVar(0)), intT(16)), KMZCGType(),
         intT(16)},
    };
    EXPECT_TRUE(emptied.isNull());
    PropagateSizes prop(host);
    for (const Case& c : cases) {
        prop.propNode(c.node, c.type);
        EXPECT_EQ(c.node->type(), c.expected) << c.name;
    }
}

TEST_F(PropagateSizesTest, NodesThatCannotBeSettledKeepTheirTypes)
{
    CG::Fcn* host = makeFcn("host", {{"x", dbl()}}, {{"y0", dbl()}, {"y1", intT(16)}});
    auto f = facade(host);
    CG::Fcn* twoOut = makeFcn("two_out", {{"u", dbl()}}, {{"a", dbl()}, {"b", intT(16)}}, false);
    PropagateSizes prop(host);

    // A call whose callee is not a function cannot be told.
    CG::NodeFactory nf(host->cfg());
    // The callee here is the constant 1.0, which has no result type to read, so the call has to
    // stay untyped rather than take the constant's double.
    CG::AbstractCallExpr* notAFunction = nf.callExpr(f->numericConstE(dbl(), 1.0), {}, nullptr);
    prop.propNode(notAFunction);
    EXPECT_EQ(notAFunction->type(), nullptr);
    // A read keeps its type; null is ignored.
    Expr* read = f->derefE(host->inputVar(0));
    prop.propNode(read);
    EXPECT_EQ(read->type(), dbl());
    prop.propNode(nullptr);
    prop.propNode(nullptr, KMZCGType(dbl()));
    // A multi-output call writes its results through its outputs: it is void.
    CG::MultiOutputCallExpr* multi = f->nodeFactory().multiOutputCallExpr(
        twoOut, {f->derefE(host->inputVar(0))}, {f->varE(host->outputVar(0)), f->varE(host->outputVar(1))});
    // Clearing the type first makes sure that the void seen below comes from propNode. The
    // callee's first output is double, so the rule for ordinary calls would give the wrong answer
    // here.
    multi->setType(nullptr);
    prop.propNode(multi);
    EXPECT_EQ(multi->type(), types().voidType());
    f->insertRegionAtEnd(f->basicBlockR(f->exprS(multi)));
    EXPECT_EQ(verify(host), "");
}

TEST_F(PropagateSizesTest, ApplySettlesEveryCallOfTheBoundFunctionOnly)
{
    CG::Fcn* sq = makeFcn("sq", {{"u", dbl()}}, {{"y", dbl()}}, false);
    CG::Fcn* toInt = makeFcn("to_int", {{"u", dbl()}}, {{"y", intT(32)}}, false);
    CG::Fcn* note = makeFcn("note", {{"u", intT(32)}}, {}, false);
    CG::Fcn* host = makeFcn("host", {{"x", dbl()}}, {{"y", dbl()}});
    CG::Fcn* other = makeFcn("other", {{"x", dbl()}}, {});
    auto f = facade(host);
    // A lambda rather than one shared node: each use builds a fresh read, so no read ends up under
    // two parents.
    auto x = [&] { return f->derefE(host->inputVar(0)); };

    std::vector<std::pair<CG::AbstractCallExpr*, Type*>> calls;
    // Each call is stored with the type it should get, the callee's first output or void, so the
    // check does not depend on the order in which nested arguments are evaluated.
    auto call = [&](CG::Fcn* aCallee, std::vector<Expr*> aInputs) {
        CG::AbstractCallExpr* c = untypedCall(host, aCallee, aInputs);
        calls.push_back({c, aCallee->numOutputs() ? aCallee->outputType(0) : types().voidType()});
        return c;
    };
    CG::Var* i = f->localV(f->indexT(), "i");
    CG::Var* n = f->localV(intT(32), "n");
    // y = sq(sq(x)) + sq(x); n = to_int(x); if (sq(x) > x) note(n); for i: note(to_int(sq(x)))
    CG::Region* all = f->basicBlockR(f->assignS(host->outputVar(0), f->addE(call(sq, {call(sq, {x()})}), call(sq, {x()}), dbl())));
    all->append(f->assignS(n, call(toInt, {x()})));
    all->append(f->ifR(f->greaterThanE(call(sq, {x()}), x()), f->basicBlockR(f->exprS(call(note, {f->derefE(n)})))));
    all->append(f->forLoopR(i, f->sint32E(2), f->basicBlockR(f->exprS(call(note, {call(toInt, {call(sq, {x()})})})))));
    f->insertRegionAtEnd(all);
    // Three calls in the assignment to y, one in the assignment to n, two in the if (condition and
    // body) and three nested in the loop body make nine. Together they cover operands, call
    // arguments, conditions and nested regions.
    ASSERT_EQ(calls.size(), 9u);

    auto of = facade(other);
    // The same callee as in host, but called from a function the propagator is not bound to: this
    // call must still be untyped after apply. For that reason only host is verified.
    CG::AbstractCallExpr* elsewhere = untypedCall(other, sq, {of->derefE(other->inputVar(0))});
    of->insertRegionAtEnd(of->basicBlockR(of->exprS(elsewhere)));

    PropagateSizes(host, 1).apply();
    for (size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].first->type(), calls[k].second) << "call " << k;
    }
    EXPECT_EQ(verify(host), "");
    EXPECT_EQ(elsewhere->type(), nullptr);

    // A function without a graph, and no function, are left alone.
    PropagateSizes(sq).apply();
    PropagateSizes(nullptr).apply();
}

TEST_F(PropagateSizesTest, UsesAreCountedByKindAndForcedMode)
{
    // A reference to the live counters, not a snapshot, so the checks further down, including
    // those after the reset, read current values.
    const PropagateSizes::Counts& counts = PropagateSizes::counts();
    EXPECT_EQ(counts.mPropNodeCalls, 0u);
    EXPECT_EQ(counts.totalApplyCalls(), 0u);

    CG::Fcn* callee = makeFcn("callee", {}, {{"y", dbl()}}, false);
    CG::Fcn* host = makeFcn("host", {}, {});
    auto f = facade(host);
    f->insertRegionAtEnd(f->basicBlockR({f->exprS(untypedCall(host, callee, {})), f->exprS(untypedCall(host, callee, {}))}));

    PropagateSizes plain(host);
    // Three uses of propNode: without a type, with an explicit one, and with a null node. The null
    // node is ignored but still counted, hence the 3 expected below.
    plain.propNode(untypedCall(host, callee, {}));
    plain.propNode(untypedCall(host, callee, {}), KMZCGType(dbl()));
    plain.propNode(nullptr);
    plain.apply();  // settles two calls, counted as one apply and no propNode
    PropagateSizes forced(host, 2, &plain, 7);
    EXPECT_EQ(forced.forcedMode(), 2);
    EXPECT_EQ(forced.extra(), &plain);
    EXPECT_EQ(forced.extra2(), 7);
    forced.apply();
    forced.apply();
    // An apply without a function settles nothing, yet is counted under its forced mode, 5.
    PropagateSizes(nullptr, 5).apply();

    EXPECT_EQ(counts.mPropNodeCalls, 3u);
    // Mode 0 is what plain has by default, as it was built without a forced mode. The total is 1
    // for mode 0, 2 for mode 2 and 1 for mode 5, so 4; a mode that was not used reads as zero.
    EXPECT_EQ(counts.applyCalls(0), 1u);
    EXPECT_EQ(counts.applyCalls(2), 2u);
    EXPECT_EQ(counts.applyCalls(5), 1u);
    EXPECT_EQ(counts.applyCalls(1), 0u);
    EXPECT_EQ(counts.totalApplyCalls(), 4u);

    PropagateSizes::resetCounts();
    EXPECT_EQ(counts.mPropNodeCalls, 0u);
    EXPECT_EQ(counts.totalApplyCalls(), 0u);
}

}  // namespace
