// The construction facades: intrinsic calls and their shared callees, utility functions by
// name, construction functions, locals, hoisting and source locations.
#include "IrFixture.hpp"

#include <algorithm>
#include <cstring>

#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CallExprBuilder.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Prop.hpp"
#include "qxir/Region.hpp"

namespace {

using CG::AbstractCallExpr;
using CG::Expr;

// Gives each test its own function f(u, v) -> y with an empty graph, and a facade that builds into
// it. GoogleTest makes a new fixture object per test, so callees, locals and settings made by one
// test do not reach the next.
class FacadeTest : public qxtest::IrFixture {
protected:
    void SetUp() override
    {
        fcn = makeFcn("f", {{"u", dbl()}, {"v", dbl()}}, {{"y", dbl()}});
        f = facade(fcn);
    }
    // Builds a new read node on each call. A node has one parent and moves when it is put under
    // another, so a test that needs u twice calls this twice instead of reusing the pointer.
    Expr* u() { return f->derefE(fcn->inputVar(0)); }
    Expr* v() { return f->derefE(fcn->inputVar(1)); }

    CG::Fcn* fcn = nullptr;
    std::unique_ptr<CG::FixptConstructionFacade> f;
};

// Two calls share a callee when intrinsic, types and modes agree; the arguments play no part. Here
// a and b differ only in their argument and share one, while c differs from b by its modes and d
// by a type, and each gets its own.
TEST_F(FacadeTest, IntrinsicCallsShareOneCalleeOutsideTheModule)
{
    CG::MathModes sat(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST);
    AbstractCallExpr* a = f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), u(), nullptr);
    AbstractCallExpr* b = f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), v(), nullptr);
    AbstractCallExpr* c = f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), v(), &sat);
    AbstractCallExpr* d = f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, types().singleType(), dbl(), v(), nullptr);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->calleeFcn(), b->calleeFcn());
    EXPECT_NE(a->calleeFcn(), c->calleeFcn());
    EXPECT_NE(a->calleeFcn(), d->calleeFcn());
    EXPECT_EQ(a->calleeFcn()->scope(), ctx->calleeScope());
    // The one symbol is f itself: the callees live in the context's callee scope, so building
    // calls adds nothing to the module.
    EXPECT_EQ(module->numSymbols(), 1u);
    // Calls built without modes carry wrap and floor.
    EXPECT_EQ(a->mathModes(), CG::MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR));
    EXPECT_EQ(c->mathModes(), sat);
    // The modes are kept on the callee as well as on the call, which is why c cannot share the
    // callee of b.
    EXPECT_EQ(*CG::CalleeFcn::cast(c->calleeFcn())->mathModes(), sat);
    EXPECT_STREQ(a->calleeFcn()->name(), "sqrt");
    EXPECT_EQ(a->type(), dbl());
}

// The target and the per-intrinsic record are changed before the calls, because the callees those
// calls return take their flags from them. Only abs has hasTflImpl set, so sqrt shows that the
// record of one intrinsic leaves another alone.
TEST_F(FacadeTest, CalleeDefaultsFollowTheTargetAndCanBeChangedPerIdentity)
{
    ctx->target().supportsNonFinites = false;
    ctx->intrinsicDefaults(CG::INTRINSIC_ABS).hasTflImpl = true;
    auto* sqrtCallee = CG::IntrinsicFcn::cast(f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), u(), nullptr)->calleeFcn());
    auto* absCallee = CG::IntrinsicFcn::cast(f->getIntrinsicFcnCall(CG::INTRINSIC_ABS, dbl(), dbl(), u(), nullptr)->calleeFcn());
    ASSERT_TRUE(sqrtCallee && absCallee);
    EXPECT_FALSE(sqrtCallee->getSupportNonFinites());
    EXPECT_TRUE(sqrtCallee->getGenerateInlinedCode());
    EXPECT_FALSE(sqrtCallee->hasTflImpl());
    EXPECT_FALSE(sqrtCallee->isLoweredByOZT());
    EXPECT_FALSE(sqrtCallee->isRealizedInIR());
    EXPECT_TRUE(absCallee->hasTflImpl());
    EXPECT_EQ(sqrtCallee->intrinsic(), CG::INTRINSIC_SQRT);
    EXPECT_FALSE(sqrtCallee->isStrictRounding());
    EXPECT_FALSE(cg_c_target_supports_nonfinites(ctx.get()));
    EXPECT_FALSE(cg_c_map_nan2intzero_enabled(ctx.get()));
}

// The target asks for strict rounding, and only nearest has a setting of its own. Its explicit 0
// wins over the target's true, while round, left unset, follows the target: 0 and unset are
// different states of the field.
TEST_F(FacadeTest, StrictRoundingFollowsTheTargetUnlessSetPerIdentity)
{
    ctx->target().strictRounding = true;
    ctx->target().mapNan2IntZero = true;
    ctx->intrinsicDefaults(CG::INTRINSIC_NEAREST).strictRounding = 0;
    auto* round = CG::CalleeFcn::cast(f->getIntrinsicFcnCall(CG::INTRINSIC_ROUND, dbl(), dbl(), u(), nullptr)->calleeFcn());
    auto* nearest = CG::CalleeFcn::cast(f->getIntrinsicFcnCall(CG::INTRINSIC_NEAREST, dbl(), dbl(), u(), nullptr)->calleeFcn());
    ASSERT_TRUE(round && nearest);
    EXPECT_TRUE(round->isStrictRounding());
    EXPECT_FALSE(nearest->isStrictRounding());
    EXPECT_TRUE(cg_c_map_nan2intzero_enabled(ctx.get()));
}

// The callee must own a deep copy of the record. The test changes the caller's record and text
// buffers after the call is built and then reads the old contents back through the callee.
TEST_F(FacadeTest, LibraryCallsCopyTheirRecordAndMultiOutputCallsWriteThroughAddresses)
{
    CG::AlgorithmFcnInfo info(dbl(), 1, 12, -1);
    // The record's texts are the caller's, and the caller's buffers go: the copy keeps its own.
    char key[] = "Mode";
    char value[] = "Binary";
    char internalKey[] = "Transformation";
    char text[] = "Rounded";
    info.setInternals({{internalKey, int32_t(1)}, {"Kind", text}});
    info.setParameters({{key, value}});
    CG::Var* s = f->localV(dbl(), "s");
    CG::Var* c = f->localV(dbl(), "c");
    // The call writes its results through the addresses of these variables, in this order, so
    // output 1 is c.
    std::vector<CG::Var*> outs{s, c};
    AbstractCallExpr* call =
        f->getIntrinsicFcnCall(CG::CEXP, {dbl()}, {dbl(), dbl()}, {u()}, nullptr, &info, &outs);
    ASSERT_TRUE(CG::MultiOutputCallExpr::isa(call));
    info.setNumIterations(99);
    // Overwrites the texts in place and keeps their lengths. A copy that had kept the caller's
    // pointers would now hold "xxxx" under the key "Mode", and the lookups below would give -1 or
    // the wrong text.
    for (char* buffer : {key, value, internalKey, text}) {
        std::fill(buffer, buffer + std::strlen(buffer), 'x');
    }
    auto* callee = CG::LibraryFcn::cast(call->calleeFcn());
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->intrinsic(), CG::CEXP);
    EXPECT_EQ(callee->getAlgorithmInfo()->getNumIterations(), 12u);
    const CG::AlgorithmFcnInfo* copy = callee->getAlgorithmInfo();
    EXPECT_EQ(copy->internals().getValueI(copy->getAInterIdx("Transformation")), 1);
    EXPECT_STREQ(copy->internals().getValueText(copy->getAInterIdx("Kind")), "Rounded");
    EXPECT_STREQ(copy->getParamValue(copy->getAParamIdx("Mode")), "Binary");
    EXPECT_EQ(call->numInputs(), 1u);
    EXPECT_EQ(call->numOutputs(), 2u);
    EXPECT_EQ(CG::VarExpr::cast(call->output(1))->var(), c);
    // The results arrive through s and c, so the call stands as a statement of its own and is not
    // assigned to anything.
    f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
    EXPECT_EQ(verify(fcn), "");
    // Two outputs without variables, and counts that do not match, give no call.
    EXPECT_EQ(f->getIntrinsicFcnCall(CG::CEXP, {dbl()}, {dbl(), dbl()}, {u()}, nullptr), nullptr);
    // Two input types but one argument: the counts disagree, so the result is null rather than a
    // partial call.
    EXPECT_EQ(f->getIntrinsicFcnCall(CG::INTRINSIC_HYPOT, {dbl(), dbl()}, {dbl()}, {u()}, nullptr), nullptr);
}

// Adding an expression to a call takes it out of its old parent. After the build, operand 0 of sum
// is null, so sum is no longer a complete expression and must not be put into a graph.
TEST_F(FacadeTest, CallBuildersMoveTheirInputs)
{
    CG::Fcn* callee = makeFcn("callee", {{"u0", dbl()}, {"u1", dbl()}}, {{"y", dbl()}});
    Expr* sum = f->addE(u(), v());
    Expr* first = sum->operand(0);
    // No result type is given to the builder; the call takes the type of the callee's single
    // output, here double.
    CG::CallExpr* call = CG::CallExprBuilder(f->pool(), f->nodeFactory())
                             .setCallee(callee)
                             .addInput(first)
                             .addInput(v())
                             .setMathModes(CG::MathModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_ZERO))
                             .build();
    EXPECT_EQ(first->parent(), call);
    EXPECT_EQ(sum->operand(0), nullptr);
    EXPECT_EQ(call->type(), dbl());
    EXPECT_EQ(call->mathModes().getOverflowMode(), OVERFLOW_MODE_SATURATE);
    CG::Fcn* two = makeFcn("two", {{"u", dbl()}}, {{"y0", dbl()}, {"y1", dbl()}});
    CG::Var* a = f->localV(dbl(), "a");
    // The second output goes straight to f's own output variable, which is as good a target as a
    // local: both are passed as addresses, printed as &a and &y.
    CG::MultiOutputCallExpr* multi =
        CG::MultiOutputCallExprBuilder(f->nodeFactory(), {u()}, {f->varE(a), f->varE(fcn->outputVar(0))}, two).build();
    f->insertRegionAtEnd(f->basicBlockR({f->assignS(a, call), f->exprS(multi)}));
    EXPECT_EQ(verify(fcn), "");
    EXPECT_EQ(CG::Printer::printExpr(multi), "two(u; &a, &y)");
}

// Lookups give the position in the list that was set, or -1 for an unknown name. The -1 has to be
// checked before it is used as an index, since reading a value checks its range by an assertion.
TEST_F(FacadeTest, RecordLookupsAndTheirRangeCheck)
{
    CG::AlgorithmFcnInfo info;
    info.setInternals({{"evenSpacingFormat", int32_t(1)}, {"RndMeth", int32_t(3)}});
    info.setParameters({{"Inputs", "u,v"}});
    EXPECT_EQ(info.getAInterIdx("RndMeth"), 1);
    EXPECT_EQ(info.getAInterIdx("missing"), -1);
    EXPECT_EQ(info.getAParamIdx("Inputs"), 0);
    EXPECT_EQ(info.getAParamIdx("missing"), -1);
    EXPECT_EQ(info.getFcnKind(), 0u);
    // Created just before the bad read, so that the assertion is recorded and the read returns.
    // Index 2 is one past the two entries, and the value that comes back is 0.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_EQ(info.internals().getValueI(2), 0);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"The operand index is out of range"});
}

TEST_F(FacadeTest, FindFcnLooksInTheNameMapThenTheUtilityScope)
{
    CG::Scope* utilities = ctx->createScope("utilities");
    CG::Fcn* inScope = makeFcn("rt_a", {{"u", dbl()}}, {{"y", dbl()}}, utilities);
    CG::Fcn* registered = makeFcn("rt_b", {{"u", dbl()}}, {{"y", dbl()}}, module);
    // The name map is made with this pool, so the pool is declared before the map and the facade
    // and outlives both.
    CG::ManagedCGPool pool(ctx.get());
    CG_Prop* names = cg_prop_create_1_to_n_ptr_map(ctx.get(), pool, nullptr);
    CG::FixptConstructionFacade g(fcn, &checker, utilities, "p_", names, nullptr);
    EXPECT_EQ(g.findFcn("rt_a"), inScope);
    // rt_b is in the module, which is neither the name map nor the utility scope, so it stays
    // unknown until insertFcn registers it.
    EXPECT_EQ(g.findFcn("rt_b"), nullptr);
    g.insertFcn("rt_b", registered);
    EXPECT_EQ(g.findFcn("rt_b"), registered);
    // Destroyed functions leave the map and their scope, so they are never found again.
    CG::cg_fcn_destroy(registered);
    CG::cg_fcn_destroy(inScope);
    EXPECT_EQ(g.findFcn("rt_b"), nullptr);
    EXPECT_EQ(g.findFcn("rt_a"), nullptr);
    // The entry itself is gone, not just its function, so the map holds no pointer to a destroyed
    // function.
    EXPECT_EQ(cg_prop_num_entries(names), 0u);
    EXPECT_EQ(utilities->numSymbols(), 0u);
}

// The scope is changed while the iterator stands on f. The function that would come next is
// destroyed and another is added; the walk goes on to third and gives neither second nor added.
TEST_F(FacadeTest, AWalkOverAScopeSkipsDestroyedFunctionsAndWaitsForNewOnes)
{
    CG::Fcn* second = makeFcn("second", {}, {});
    makeFcn("third", {}, {});
    std::vector<std::string> names;
    for (CG::SymbolIterator it(module); it.hasCurrent(); it.next()) {
        names.push_back(it.current()->name());
        if (it.current() == fcn) {
            CG::cg_fcn_destroy(second);
            makeFcn("added", {}, {});
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"f", "third"}));
    // These are f, third and added: the new function is in the scope although the walk did not
    // visit it.
    EXPECT_EQ(module->numSymbols(), 3u);
}

// setCurrentConstructionFcn returns the function it replaces, so a caller can build elsewhere and
// then put the old one back. Locals and regions go to the function that is current at the time of
// the call.
TEST_F(FacadeTest, BuildingIntoAnotherFunctionAndNamingLocals)
{
    CG::Fcn* other = makeFcn("other", {{"u", dbl()}}, {{"y", dbl()}});
    CG::Fcn* previous = f->setCurrentConstructionFcn(other);
    EXPECT_EQ(previous, fcn);
    CG::Var* a = f->localV(dbl(), "v");
    // Names are made unique within the owning function: the second v becomes v_1. The input v of f
    // does not count here, as the locals belong to other.
    CG::Var* b = f->localV(dbl(), "v");
    CG::Var* t = f->localV(dbl());
    EXPECT_NE(a, b);
    EXPECT_STREQ(b->name(), "v_1");
    EXPECT_STREQ(t->name(), "tmp0");
    EXPECT_EQ(t->ownerFcn(), other);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(other->outputVar(0), f->derefE(other->inputVar(0)))));
    EXPECT_EQ(f->setCurrentConstructionFcn(previous), other);
    EXPECT_EQ(CG::Printer::print(other), "fcn other(double u) -> (double y)\n{\n    double v;\n    double v_1;\n"
                                         "    double tmp0;\n\n    y = u;\n}\n");
    // Nothing leaked into f while other was current, so its graph is still empty.
    EXPECT_EQ(fcn->cfg()->firstNode(), nullptr);
}

// hoistExpr assigns the call to a new local ahead of the statement and puts a read of that local
// in its place. For y = sqrt(u) + v this gives tmp0 = sqrt(u) and then y = tmp0 + v.
TEST_F(FacadeTest, HoistingMovesAnExpressionIntoATemporaryBeforeItsStatement)
{
    CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), u(), nullptr);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), f->addE(call, v()))));
    Expr* read = CG::ExprTools::hoistExpr(call);
    ASSERT_TRUE(CG::DerefExpr::isa(read));
    // The call node was moved and not copied: it is now the right side of the new assignment, so
    // the pointer call stays usable.
    EXPECT_TRUE(CG::AssignExpr::isa(call->parent()));
    EXPECT_EQ(CG::ExprTools::canBeFcnInput(read, true)->name(), std::string("tmp0"));
    fcn->cfg()->makeCompact();
    EXPECT_EQ(verify(fcn), "");
    EXPECT_EQ(CG::Printer::print(fcn), "fcn f(double u, double v) -> (double y)\n{\n    double tmp0;\n\n"
                                       "    tmp0 = sqrt(u);\n    y = tmp0 + v;\n}\n");
}

// Both queries give the variable behind an expression, or null when there is none. A read and an
// address lead to their variable, but a sum has no variable behind it.
TEST_F(FacadeTest, FunctionInputsAndAssignableAddresses)
{
    CG::Var* m = f->localV(f->staticMatrixT(dbl(), 2, 2), "m");
    EXPECT_EQ(CG::ExprTools::canBeFcnInput(u(), true), fcn->inputVar(0));
    EXPECT_EQ(CG::ExprTools::canBeFcnInput(f->varE(m), true), m);
    EXPECT_EQ(CG::ExprTools::canBeFcnInput(f->addE(u(), v()), true), nullptr);
    // With false as the flag, the cast is looked through and u is found behind it.
    EXPECT_EQ(CG::ExprTools::canBeFcnInput(f->castE(u(), f->singleT()), false), fcn->inputVar(0));
    EXPECT_EQ(CG::ExprTools::canBeOnLHSOfAssignExpr(f->varE(m)), m);
    EXPECT_EQ(CG::ExprTools::canBeOnLHSOfAssignExpr(f->matrixElementRefE(f->varE(m), f->sint32E(1))), m);
    // u() is the value of the input, not its address, so it cannot be assigned to.
    EXPECT_EQ(CG::ExprTools::canBeOnLHSOfAssignExpr(u()), nullptr);
}

// A propagator acts by its lifetime. Nodes built while it is alive and enabled take the location
// of its node, and its end restores what held before, so the nesting of the blocks is what is
// tested.
TEST_F(FacadeTest, NodesCarryTheLocationOfThePropagatorsNode)
{
    Expr* located = u();
    located->setSourceLoc(CG::SourceLoc{"model.m", 12, 3});
    {
        CG::SourceLocPropagator propagate(ctx.get(), located);
        EXPECT_EQ(v()->sourceLoc(), located->sourceLoc());
        propagate.disable();
        EXPECT_FALSE(v()->sourceLoc().isValid());
        {
            CG::SourceLocPropagator none(ctx.get(), nullptr);
            // Enables the outer propagator while the inner one is in force. The inner one has no
            // node and still decides, so the new read has no location; the outer one takes effect
            // when the inner block ends.
            propagate.enable();
            EXPECT_FALSE(v()->sourceLoc().isValid());
        }
        EXPECT_EQ(v()->sourceLoc(), located->sourceLoc());
    }
    EXPECT_FALSE(v()->sourceLoc().isValid());
}

TEST_F(FacadeTest, ModeNames)
{
    std::vector<std::string> shortNames;
    std::vector<std::string> fullNames;
    // Plain numbers are used on purpose of the order: the expected lists also fix which number has
    // which name, for instance 3 for floor and 6 for convergent.
    for (int r = 0; r <= 6; ++r) {
        CG::MathModes m(OVERFLOW_MODE_WRAP, r);
        shortNames.push_back(CG::CoreAnalysisFacade::roundingModeShortName(m));
        fullNames.push_back(CG::CoreAnalysisFacade::roundingModeFullName(m));
    }
    EXPECT_EQ(shortNames, (std::vector<std::string>{"zero", "near", "ceil", "floor", "simplest", "round", "converge"}));
    EXPECT_EQ(fullNames,
              (std::vector<std::string>{"Zero", "Nearest", "Ceiling", "Floor", "Simplest", "Round", "Convergent"}));
    // Both wrapping modes have an empty short name; of the three overflow modes checked here, only
    // saturation shows up in a name.
    EXPECT_STREQ(CG::CoreAnalysisFacade::overflowModeShortName(CG::MathModes(OVERFLOW_MODE_WRAP, 3)), "");
    EXPECT_STREQ(CG::CoreAnalysisFacade::overflowModeShortName(CG::MathModes(OVERFLOW_MODE_PORTWRAP, 3)), "");
    EXPECT_STREQ(CG::CoreAnalysisFacade::overflowModeShortName(CG::MathModes(OVERFLOW_MODE_SATURATE, 3)), "sat");
}

TEST_F(FacadeTest, TypeNamesOfDescriptions)
{
    using P = fxpDataTypeProp;
    struct Row {
        P prop;
        const char* all;       // (true, true, true)
        const char* noScaling; // (true, false, true)
        const char* full;      // cg_type_fixed_point_name_from_props
    };
    const Row rows[] = {
        {P::doubleProp(), "d", "d", "d"},
        {P::singleProp(), "f", "f", "f"},
        {P::booleanProp(), "b", "b", "b"},
        {P::fixpt(false, 32), "u32", "u32", "u32S1"},
        {P::fixpt(true, 16, -4), "s16En4", "s16", "s16En4S1"},
        {P::fixpt(true, 8, 3), "s8E3", "s8", "s8E3S1"},
        {P::fixpt(false, 8, -2, 0.75, 2.5), "u8En2S0p75B2p5", "u8", "u8En2S0p75B2p5"},
        {P::fixpt(true, 12, 0, 1.0, -3.0), "s12Bn3", "s12", "s12S1Bn3"},
        {P::scaledDouble(true, 16, -4), "xs16En4", "xs16", "xs16En4S1"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CG::FixptConstructionFacade::typeName(r.prop, true, true, true), r.all);
        EXPECT_EQ(CG::FixptConstructionFacade::typeName(r.prop, true, false, true), r.noScaling);
        EXPECT_EQ(CG::cg_type_fixed_point_name_from_props(r.prop), r.full);
    }
    // Word length and sign can be left out as well.
    EXPECT_EQ(CG::FixptConstructionFacade::typeName(P::fixpt(true, 16, -4), false, true, false), "En4");
    // A 12-bit value needs the 16-bit integer as its container, while a scaled double is kept in a
    // double whatever its word length.
    EXPECT_EQ(f->containerT(P::fixpt(true, 12, -4)), f->sint16T());
    EXPECT_EQ(f->containerT(P::scaledDouble(true, 16, -4)), f->doubleT());
}

}  // namespace
