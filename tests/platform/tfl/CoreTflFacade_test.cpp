// Target library queries: null unless configured (ldexp excepted), all recorded; the ldexp
// expression verifies and runs; configurations live per context until forgotten or its death.
#include "TflFixture.hpp"

#include <cmath>

#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Region.hpp"
#include "tfl/AlgorithmTflInfo.hpp"
#include "tfl/CoreTflFacade.hpp"
#include "tfl/TflFacade.hpp"

namespace {

using CG::Expr;
using CG::TflQuery;
using namespace CG::TflFacade;

// Asks a facade bound to one host function for replacements, functions, expressions and constants,
// and compares the answers with the queries recorded in its context. Answers come from the target
// configuration of that context: the tests install functions, constants and builders there, ask
// through the facade, then remove them again. The ldexp expression needs no setup, and its tests
// cover the call, the shapes it declines and its results in the interpreter. A separate test
// without the fixture follows configurations as contexts are forgotten or destroyed.
class CoreTflFacadeTest : public tfltest::TflFixture {
protected:
    // tfl is built from fcn, so fcn must stay declared before it: members are initialized in the
    // order of their declarations, whatever the order written here.
    CoreTflFacadeTest() : fcn(makeFcn("host", {{"u", dbl()}, {"k", intT(32)}}, {{"y", dbl()}})), tfl(fcn->cfg(), ctx->pool()) {}

    Expr* readU() { return f()->derefE(fcn->inputVar(0)); }
    Expr* readK() { return f()->derefE(fcn->inputVar(1)); }
    // The facade is made on first use and then kept, so the nodes a test builds through f() come
    // from a single facade on the host function.
    CG::FixptConstructionFacade* f()
    {
        if (!fFacade) {
            fFacade = facade(fcn);
        }
        return fFacade.get();
    }

    CG::Fcn* fcn;
    CG::CoreTflFacade tfl;
    std::unique_ptr<CG::FixptConstructionFacade> fFacade;
};

TEST_F(CoreTflFacadeTest, UnconfiguredQueriesAnswerNullAndAreRecordedInOrder)
{
    CG::AlgorithmTflInfoFir2d info;
    info.setRoundingMode(FXP_ROUND_CONVERGENT);
    info.setOverflowMode(OVERFLOW_MODE_SATURATE);
    std::vector<Expr*> outputs{f()->varE(fcn->outputVar(0))};
    EXPECT_EQ(tfl.getReplacementExpr(TFL_FIR2D, {dbl(), intT(32)}, {readU(), readK()}, {dbl()}, &outputs, &info), nullptr);
    // Passes a lookup mode of its own; calls that leave the argument out are recorded with mode 1.
    EXPECT_EQ(tfl.getConceptualFcn("sat_add", {intT(16), intT(16)}, {intT(16)}, 2), nullptr);
    EXPECT_EQ(tfl.getConceptualExpr(TFL_PI, {readU()}, {dbl()}, {sgl()}), nullptr);
    EXPECT_EQ(tfl.getConstantVar(TFL_EPS, sgl()), nullptr);
    EXPECT_EQ(tfl.getReplacementExpr(TFL_LOOKUPND, {}, {}, {intT(8, false)}, nullptr, nullptr), nullptr);
    // The record keeps the modes the record had when it was asked.
    info.setRoundingMode(FXP_ROUND_ZERO);

    const std::vector<TflQuery>& q = queries();
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].mKind, TflQuery::REPLACEMENT);
    EXPECT_EQ(q[0].mId, TFL_FIR2D);
    EXPECT_EQ(q[0].inTypeNames(), (std::vector<std::string>{"double", "int32"}));
    EXPECT_EQ(q[0].outTypeNames(), (std::vector<std::string>{"double"}));
    EXPECT_EQ(q[0].mNumInputs, 2u);
    EXPECT_EQ(q[0].mNumOutputs, 1u);
    EXPECT_TRUE(q[0].mHasInfo);
    EXPECT_EQ(q[0].mInfoAlgorithmId, 24);
    EXPECT_EQ(q[0].mInfoRoundingMode, FXP_ROUND_CONVERGENT);
    EXPECT_EQ(q[0].mInfoOverflowMode, OVERFLOW_MODE_SATURATE);

    EXPECT_EQ(q[1].mKind, TflQuery::CONCEPTUAL_FCN);
    EXPECT_EQ(q[1].mName, "sat_add");
    // A query by name carries no numeric id, so -1 stands in its place.
    EXPECT_EQ(q[1].mId, -1);
    EXPECT_EQ(q[1].inTypeNames(), (std::vector<std::string>{"int16", "int16"}));
    EXPECT_EQ(q[1].outTypeNames(), (std::vector<std::string>{"int16"}));
    EXPECT_EQ(q[1].mLookupMode, 2);

    EXPECT_EQ(q[2].mKind, TflQuery::CONCEPTUAL_EXPR);
    EXPECT_EQ(q[2].mId, TFL_PI);
    EXPECT_EQ(q[2].mNumInputs, 1u);
    EXPECT_EQ(q[2].outTypeNames(), (std::vector<std::string>{"single"}));

    EXPECT_EQ(q[3].mKind, TflQuery::CONSTANT);
    EXPECT_EQ(q[3].mId, TFL_EPS);
    EXPECT_TRUE(q[3].mInTypes.empty());
    EXPECT_EQ(q[3].outTypeNames(), (std::vector<std::string>{"single"}));

    EXPECT_EQ(q[4].mId, TFL_LOOKUPND);
    // The flag is what tells a query asked with a null record from one whose record holds default
    // values.
    EXPECT_FALSE(q[4].mHasInfo);
    EXPECT_EQ(q[4].mNumInputs, 0u);
    EXPECT_EQ(q[4].outTypeNames(), (std::vector<std::string>{"uint8"}));
    for (const TflQuery& one : q) {
        EXPECT_FALSE(one.mAnswered);
    }

    target->clearQueries();
    EXPECT_TRUE(queries().empty());
}

TEST_F(CoreTflFacadeTest, ConfiguredQueriesAnswerWhatWasInstalled)
{
    CG::Fcn* satAdd = makeFcn("sat_add", {{"a", intT(16)}, {"b", intT(16)}}, {{"y", intT(16)}});
    // The lookup key comes from the function itself: its name, input types and output types.
    target->addConceptualFcn(satAdd);
    CG::Var* pi = f()->localV(dbl(), "pi_value");
    target->addConstantVar(TFL_PI, dbl(), pi);

    struct FcnCase {
        const char* name;
        std::vector<CG::Type*> in;
        std::vector<CG::Type*> out;
        CG::Fcn* expected;
    };
    // One hit, then near misses: another output type, an unsigned second input, one input too few
    // and another name. The match is exact, with no conversion between integer types.
    const FcnCase fcnCases[] = {
        {"sat_add", {intT(16), intT(16)}, {intT(16)}, satAdd},
        {"sat_add", {intT(16), intT(16)}, {intT(32)}, nullptr},
        {"sat_add", {intT(16), intT(16, false)}, {intT(16)}, nullptr},
        {"sat_add", {intT(16)}, {intT(16)}, nullptr},
        {"sat_sub", {intT(16), intT(16)}, {intT(16)}, nullptr},
    };
    for (const FcnCase& c : fcnCases) {
        EXPECT_EQ(tfl.getConceptualFcn(c.name, c.in, c.out), c.expected) << c.name << " with " << c.in.size();
        // A miss is recorded as well, marked as unanswered.
        EXPECT_EQ(queries().back().mAnswered, c.expected != nullptr);
        EXPECT_EQ(queries().back().mLookupMode, 1);
    }
    EXPECT_EQ(tfl.getConstantVar(TFL_PI, dbl()), pi);
    EXPECT_TRUE(queries().back().mAnswered);
    // Id and type both belong to the key: the same id with another type finds nothing, and neither
    // does another id with the same type.
    EXPECT_EQ(tfl.getConstantVar(TFL_PI, sgl()), nullptr);
    EXPECT_EQ(tfl.getConstantVar(TFL_LN10, dbl()), nullptr);

    // A replacement builder gets the graph, the inputs and the record that were asked with.
    std::vector<Expr*> seenInputs;
    const CG::AlgorithmTflInfo* seenInfo = nullptr;
    CG::Cfg* seenCfg = nullptr;
    // The builder writes what it was called with into locals of this test, so that the checks
    // below can compare them with what was passed to the facade.
    target->setReplacement(TFL_CONVCORR1D, [&](CG::Cfg* aCfg, const std::vector<Expr*>& aInputs,
                                               const CG::AlgorithmTflInfo* aInfo) -> Expr* {
        seenCfg = aCfg;
        seenInputs = aInputs;
        seenInfo = aInfo;
        return f()->addE(aInputs[0], aInputs[1], dbl());
    });
    target->setReplacement(TFL_FIR2D, [](CG::Cfg*, const std::vector<Expr*>&, const CG::AlgorithmTflInfo*) -> Expr* {
        return nullptr;
    });
    CG::AlgorithmTflInfo info;
    info.setAlgorithmId(CG::TflAlgorithmId::CONVCORR1D);
    Expr* u = readU();
    Expr* k = readK();
    Expr* r = tfl.getReplacementExpr(TFL_CONVCORR1D, {dbl(), intT(32)}, {u, k}, {dbl()}, nullptr, &info);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->op(), CG::OP_ADD);
    // The very nodes that were passed in must arrive as operands, not copies of them.
    EXPECT_EQ(r->operand(0), u);
    EXPECT_EQ(r->operand(1), k);
    EXPECT_EQ(seenCfg, fcn->cfg());
    EXPECT_EQ(seenInputs, (std::vector<Expr*>{u, k}));
    // The builder sees the caller's own record by address, while the recorded query keeps values
    // taken from it.
    EXPECT_EQ(seenInfo, &info);
    EXPECT_TRUE(queries().back().mAnswered);
    EXPECT_EQ(queries().back().mInfoAlgorithmId, 23);
    // A builder that declines answers null; removing a builder makes the query unanswered.
    EXPECT_EQ(tfl.getReplacementExpr(TFL_FIR2D, {dbl()}, {readU()}, {dbl()}, nullptr, nullptr), nullptr);
    EXPECT_FALSE(queries().back().mAnswered);
    target->setReplacement(TFL_CONVCORR1D, nullptr);
    EXPECT_EQ(tfl.getReplacementExpr(TFL_CONVCORR1D, {dbl(), intT(32)}, {readU(), readK()}, {dbl()}, nullptr, &info),
              nullptr);
    // Removing entries.
    target->addConceptualFcn("sat_add", {intT(16), intT(16)}, {intT(16)}, nullptr);
    target->addConstantVar(TFL_PI, dbl(), nullptr);
    // A null function has no signature to read, so the removal above had to spell out the name and
    // types of the entry to drop.
    EXPECT_EQ(tfl.getConceptualFcn("sat_add", {intT(16), intT(16)}, {intT(16)}), nullptr);
    EXPECT_EQ(tfl.getConstantVar(TFL_PI, dbl()), nullptr);
}

TEST_F(CoreTflFacadeTest, LdexpIsACallOfTheExternFunctionAndAnInstalledBuilderOverridesIt)
{
    Expr* call = tfl.getConceptualExpr(TFL_LDEXP, {readU(), readK()}, {dbl(), intT(32)}, {dbl()});
    ASSERT_TRUE(CG::CallExpr::isa(call));
    CG::Fcn* callee = CG::CallExpr::cast(call)->calleeFcn();
    ASSERT_NE(callee, nullptr);
    EXPECT_STREQ(callee->name(), "ldexp");
    // The callee has no graph of its own: it is a declaration without a body to walk.
    EXPECT_EQ(callee->cfg(), nullptr);
    EXPECT_EQ(callee->inputType(0), dbl());
    EXPECT_EQ(callee->inputType(1), intT(32));
    EXPECT_EQ(callee->outputType(0), dbl());
    EXPECT_EQ(call->type(), dbl());
    // The call node must belong to the graph of the host function, where it is going to be used.
    EXPECT_EQ(call->cfg(), fcn->cfg());
    EXPECT_EQ(call->mathModes(), CG::MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR));
    EXPECT_TRUE(queries().back().mAnswered);

    // A known node to recognise: getting this pointer back shows that the builder answered and not
    // the built-in ldexp call.
    Expr* replacement = f()->numericConstE(dbl(), 2.0);
    target->setConceptualExpr(TFL_LDEXP, [&](CG::Cfg*, const std::vector<Expr*>& aArgs, const std::vector<CG::Type*>&,
                                             const std::vector<CG::Type*>& aResultTypes) -> Expr* {
        EXPECT_EQ(aArgs.size(), 2u);
        EXPECT_EQ(aResultTypes, std::vector<CG::Type*>{dbl()});
        return replacement;
    });
    EXPECT_EQ(tfl.getConceptualExpr(TFL_LDEXP, {readU(), readK()}, {dbl(), intT(32)}, {dbl()}), replacement);
    // Other ids can be given builders too.
    target->setConceptualExpr(TFL_PI, [&](CG::Cfg*, const std::vector<Expr*>&, const std::vector<CG::Type*>&,
                                          const std::vector<CG::Type*>&) -> Expr* { return replacement; });
    // The empty argument lists are accepted because this builder ignores them and the facade
    // demands none for this id.
    EXPECT_EQ(tfl.getConceptualExpr(TFL_PI, {}, {}, {dbl()}), replacement);
    // Null takes the builder away, and the built-in call answers again.
    target->setConceptualExpr(TFL_LDEXP, nullptr);
    EXPECT_TRUE(CG::CallExpr::isa(tfl.getConceptualExpr(TFL_LDEXP, {readU(), readK()}, {dbl(), intT(32)}, {dbl()})));
}

TEST_F(CoreTflFacadeTest, LdexpDeclinesQueriesOfAnotherShape)
{
    struct Case {
        const char* name;
        std::vector<Expr*> args;
        std::vector<CG::Type*> argTypes;
        std::vector<CG::Type*> resultTypes;
    };
    // Each row breaks one condition of the accepted shape: two arguments with a type for each, one
    // result type, and no null among the arguments or their types.
    std::vector<Case> cases = {
        {"one argument", {readU()}, {dbl()}, {dbl()}},
        {"three arguments", {readU(), readK(), readK()}, {dbl(), intT(32), intT(32)}, {dbl()}},
        {"argument types missing", {readU(), readK()}, {dbl()}, {dbl()}},
        {"no result type", {readU(), readK()}, {dbl(), intT(32)}, {}},
        {"two result types", {readU(), readK()}, {dbl(), intT(32)}, {dbl(), dbl()}},
        {"a null argument", {readU(), nullptr}, {dbl(), intT(32)}, {dbl()}},
        {"a null type", {readU(), readK()}, {dbl(), nullptr}, {dbl()}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tfl.getConceptualExpr(TFL_LDEXP, c.args, c.argTypes, c.resultTypes), nullptr) << c.name;
        EXPECT_FALSE(queries().back().mAnswered) << c.name;
    }
    // Declined queries count too: 7 rows leave 7 records.
    EXPECT_EQ(queries().size(), cases.size());
    // Without a graph nothing can be built; the query is still recorded in the pool's context.
    CG::CoreTflFacade noGraph(nullptr, ctx->pool());
    // With no graph to ask, the facade takes its context from the pool.
    EXPECT_EQ(noGraph.ctx(), ctx.get());
    EXPECT_EQ(noGraph.getConceptualExpr(TFL_LDEXP, {readU(), readK()}, {dbl(), intT(32)}, {dbl()}), nullptr);
    EXPECT_EQ(queries().size(), cases.size() + 1);
    EXPECT_EQ(queries().back().inTypeNames(), (std::vector<std::string>{"double", "int32"}));
}

TEST_F(CoreTflFacadeTest, TheLdexpFunctionVerifiesAndComputesXTimesTwoToTheE)
{
    struct Case {
        const char* name;
        CG::Type* x;
        CG::Type* e;
        std::vector<std::pair<double, int>> inputs;
    };
    // Several inputs sit at the limits of their types. 1.0 * 2^1023 is the largest power of two in
    // a double, 5.0 * 2^-1074 is five times the smallest subnormal, and 1.5 * 2^-130 is subnormal
    // in single. The exponent 200 fits uint8 but would become -56 if its bits were read as int8.
    std::vector<Case> cases = {
        {"double, int32", dbl(), intT(32), {{3.0, 4}, {-1.5, -2}, {0.75, 0}, {1.0, 1023}, {5.0, -1074}, {0.0, 7}}},
        {"single, int16", sgl(), intT(16), {{3.0, 4}, {-0.1f, 3}, {1.5, -130}, {1.0, 127}}},
        {"double, uint8", dbl(), intT(8, false), {{-7.25, 200}, {1.0 / 3.0, 1}}},
    };
    CG::Interpreter interp(ctx.get());
    for (const Case& c : cases) {
        // The type names keep the functions of the cases apart, for example ldexp_double_int32,
        // since they share one context.
        std::string name = std::string("ldexp_") + c.x->name() + "_" + c.e->name();
        CG::Fcn* g = makeFcn(name.c_str(), {{"x", c.x}, {"e", c.e}}, {{"y", c.x}});
        auto gf = facade(g);
        // A second facade is needed because the call must be built in the graph of g, not in that
        // of the host function.
        CG::CoreTflFacade gtfl(g->cfg(), ctx->pool());
        Expr* call = gtfl.getConceptualExpr(TFL_LDEXP, {gf->derefE(g->inputVar(0)), gf->derefE(g->inputVar(1))},
                                            {c.x, c.e}, {c.x});
        ASSERT_NE(call, nullptr) << c.name;
        // An expression cannot run by itself, so it is assigned to the output and becomes the body
        // of g before verifying.
        gf->insertRegionAtEnd(gf->basicBlockR(gf->assignS(g->outputVar(0), call)));
        ASSERT_EQ(verify(g), "") << c.name;
        for (const auto& in : c.inputs) {
            std::vector<CG::Value> out = interp.run(g, {interp.make(c.x, in.first), interp.make(c.e, in.second)});
            ASSERT_EQ(out.size(), 1u);
            // Single inputs are scaled in float, so that any rounding happens in the same
            // precision as in the function. Widening the result to double afterwards is exact.
            double expected = CG::SingleType::isa(c.x)
                                  ? static_cast<double>(std::ldexp(static_cast<float>(in.first), in.second))
                                  : std::ldexp(in.first, in.second);
            // No tolerance is allowed: both sides scale by the same power of two in the same
            // precision, so they must agree to the last bit.
            EXPECT_EQ(out[0].toDouble(), expected) << c.name << ": " << in.first << " * 2^" << in.second;
        }
    }
}

TEST(TflTargetTest, EachContextHasItsOwnConfigurationUntilItIsForgotten)
{
    std::unique_ptr<CG_Ctx> a(new CG_Ctx());
    std::unique_ptr<CG_Ctx> b(new CG_Ctx());
    // The first request creates the configuration, and later ones return the same object until it
    // is forgotten.
    CG::TflTarget& ta = CG::TflTarget::of(a.get());
    EXPECT_EQ(&CG::TflTarget::of(a.get()), &ta);
    EXPECT_EQ(ta.ctx(), a.get());
    CG::Type* dblA = a->types().doubleType();
    CG::Var* v = a->newVar(a->intern("eps"), dblA, CG::Var::GLOBAL, 0, nullptr);
    ta.addConstantVar(TFL_EPS, dblA, v);

    // Neither facade has a graph; each finds its context through its pool, which is enough to look
    // up constants.
    CG::CoreTflFacade fa(nullptr, a->pool());
    CG::CoreTflFacade fb(nullptr, b->pool());
    EXPECT_EQ(fa.getConstantVar(TFL_EPS, dblA), v);
    // The type belongs to a, but the lookup happens in the configuration of b, where nothing was
    // installed.
    EXPECT_EQ(fb.getConstantVar(TFL_EPS, dblA), nullptr);
    // Each facade has asked once, so each context holds one query of its own.
    EXPECT_EQ(CG::TflTarget::of(a.get()).queries().size(), 1u);
    EXPECT_EQ(CG::TflTarget::of(b.get()).queries().size(), 1u);

    // ta refers to the configuration dropped here, so the checks from here on fetch the current
    // one with of() instead.
    CG::TflTarget::forget(a.get());
    EXPECT_FALSE(CG::TflTarget::isKnown(a.get()));
    // fa does not hold on to the old configuration. Asking again starts an empty one, which lacks
    // the constant and ends up with just this query.
    EXPECT_EQ(fa.getConstantVar(TFL_EPS, dblA), nullptr);
    EXPECT_EQ(CG::TflTarget::of(a.get()).queries().size(), 1u);
    CG::TflTarget::forget(a.get());
    CG::TflTarget::forget(a.get());  // forgetting twice is harmless

    // A context that dies takes its configuration with it.
    CG_Ctx* dead = b.get();
    EXPECT_TRUE(CG::TflTarget::isKnown(dead));
    b.reset();
    // dead points to a destroyed context by now. It still works as a key to look up, but it must
    // not be dereferenced.
    EXPECT_FALSE(CG::TflTarget::isKnown(dead));
    // Asked for again right after it was forgotten, a context gets a new configuration.
    {
        std::unique_ptr<CG_Ctx> c(new CG_Ctx());
        CG::TflTarget::of(c.get()).recordQuery(CG::TflQuery());
        CG::TflTarget::forget(c.get());
        // The query recorded before forgetting must not reappear, even though the context is the
        // same one.
        EXPECT_TRUE(CG::TflTarget::of(c.get()).queries().empty());
    }
    {
        // The configuration lasts for this block; leaving it forgets the configuration, as the
        // check after the block shows.
        CG::ScopedTflTarget scoped(a.get());
        scoped->addConstantVar(TFL_LN10, dblA, v);
        EXPECT_EQ(fa.getConstantVar(TFL_LN10, dblA), v);
    }
    EXPECT_FALSE(CG::TflTarget::isKnown(a.get()));
}

}  // namespace
