// Translation of zero-crossing and sign calls: the region, locals and record of the algorithm
// call for each direction, placement and configuration; the translated module run over a
// signal with the scripted engine compiled in place of the algorithm; sign calls; the names of
// the zero-crossing coder; and the reports of calls that cannot be translated.
#include "facade/algloweringxlatefacade.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "OztFixture.hpp"
#include "math/cg_zcfcn.hpp"
#include "qxir/Assert.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/NodeFactory.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeTools.hpp"

namespace {

// The two configurations differ in the call they make: BXVQ gives the algorithm four inputs, the
// last two of them constants, and PLC gives it two. Several tests below branch on that.
constexpr uint32_t BXVQ = ALG::CoderServices::LOWER4BXVQ;
constexpr uint32_t PLC = ALG::CoderServices::LOWER4PLC;

// Where the zero-crossing call stands in f(u, sIn) -> (e, sOut): state = sIn; <placement>;
// sOut = state.
enum class Placement { ASSIGNED, NESTED, BARE, CONDITION };

const char* placementName(Placement aPlacement)
{
    // The result becomes part of gtest parameter names, which take only letters, digits and
    // underscores.
    switch (aPlacement) {
    case Placement::ASSIGNED: return "Assigned";
    case Placement::NESTED: return "Nested";
    case Placement::BARE: return "Bare";
    case Placement::CONDITION: return "Condition";
    }
    return "";
}

// Common ground of the tests here. A test first makes a function in fcn, with build() or by
// itself, then translate() rewrites that function in place, and zcCall() and locals() look at what
// came out. All of them work on fcn, so it has to be set before any of them is called.
class XlateTest : public qxtest::LoweringTest {
protected:
    // A direction input: the text, or the number when aText is null.
    CG::Expr* directionE(CG::SimpleConstructionFacade& a, const char* aText, int aNumber)
    {
        // A null text selects the number, so this helper cannot make a string constant with null
        // text; the DirectionNullText case makes its own.
        if (aText != nullptr) {
            return a.constE(ctx->newStringConst(nullptr, aText));
        }
        return a.numericConstE(dbl(), aNumber);
    }

    CG::Fcn* zcCallee(CG::Type* aSignal, CG::Type* aEvent, CG::Type* aState)
    {
        // The inputs are direction, state and signal, in this order, and callers must pass them
        // so. The state looks like a plain input here, but the translation also writes it back,
        // which is why its argument has to be the read of a variable.
        return CG::ConstFactory(ctx.get()).externFcn("BxLibQXIRZCFcn", {dbl(), aState, aSignal}, {aEvent});
    }

    // f(u, sIn) -> (e, sOut) around one zero-crossing call; returns the call.
    CG::AbstractCallExpr* build(Placement aPlacement, const char* aText, int aNumber, CG::Type* aSignal, CG::Type* aEvent,
                                CG::Type* aState, const char* aName = "f")
    {
        fcn = makeFcn(aName, {aSignal, aState}, {aEvent, aState});
        auto a = facade(fcn);
        state = a->localV(aState, "state");
        CG::Var* e = fcn->outputVar(0);
        CG::Fcn* callee = zcCallee(aSignal, aEvent, aState);
        CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(
            a->callE(callee, {directionE(*a, aText, aNumber), a->derefE(state), a->derefE(fcn->inputVar(0))}, aEvent));
        // The event output gets a zero before the call is placed. Without it y0 would have no
        // value for BARE, which drops the event, or for CONDITION when the branch is not taken.
        // The state must likewise be loaded from sIn before the call reads it.
        a->insertRegionAtEnd(a->basicBlockR({a->assignS(state, a->derefE(fcn->inputVar(1))), a->assignS(e, zeroE(*a, aEvent))}));
        // The placements differ in what the translation must do with the event. ASSIGNED has a
        // target that can take it directly, NESTED and CONDITION use it inside a larger expression
        // and need it computed ahead of the statement, and BARE does not use it at all.
        switch (aPlacement) {
        case Placement::ASSIGNED: a->insertRegionAtEnd(a->basicBlockR(a->assignS(e, call))); break;
        case Placement::NESTED:
            a->insertRegionAtEnd(a->basicBlockR(a->assignS(e, a->addE(a->numericConstE(aEvent, 1.0), call, aEvent))));
            break;
        case Placement::BARE: a->insertRegionAtEnd(a->basicBlockR(a->exprS(call))); break;
        case Placement::CONDITION:
            a->insertRegionAtEnd(a->ifR(a->notEqualE(call, a->numericConstE(aEvent, 0.0)),
                                        a->basicBlockR(a->assignS(e, a->numericConstE(aEvent, 5.0)))));
            break;
        }
        // Copied out after the call, so the second output shows the state that the translated
        // region wrote back, and a caller can feed it into the next run.
        a->insertRegionAtEnd(a->basicBlockR(a->assignS(fcn->outputVar(1), a->derefE(state))));
        return call;
    }

    // 0 of a numeric type, or the matrix of zeros of a matrix type.
    CG::Expr* zeroE(CG::SimpleConstructionFacade& a, CG::Type* aType)
    {
        // The cast gives null for a type that is no matrix, which selects the scalar constant.
        CG::MatrixType* m = CG::MatrixType::cast(aType);
        if (m == nullptr) {
            return a.numericConstE(aType, 0.0);
        }
        // One zero for each element; a 3x1 matrix takes three.
        std::vector<double> zeros(m->numElements(), 0.0);
        return a.constE(CG::ConstFactory(ctx.get()).matrixFromDoubles(aType, nullptr, nullptr, zeros));
    }

    void translate(uint32_t aConfig)
    {
        // Runs the translation alone, without the entry point or its driver, so the algorithm call
        // stays in the function where zcCall() can find it.
        CG::AlgLoweringXlateFacade x(fcn, &checker, aConfig);
        x.translate(fcn);
    }

    // The algorithm call the translation made, or null.
    CG::AbstractCallExpr* zcCall()
    {
        // Walks every node and returns the first call whose callee is the zero-crossing intrinsic.
        // The external BxLibQXIRZCFcn call does not match, so null after a translation means that
        // the call was not replaced.
        for (CG::Node* n = fcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
            CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n);
            CG::LibraryFcn* l = c ? CG::LibraryFcn::cast(c->calleeFcn()) : nullptr;
            if (l != nullptr && l->intrinsic() == CG::ZEROCROSSING) {
                return c;
            }
        }
        return nullptr;
    }

    // Names and types of the function's locals, in order.
    std::vector<std::string> locals()
    {
        std::vector<std::string> out;
        for (CG::SymbolIterator it(fcn->localScope()); it.hasCurrent(); it.next()) {
            CG::Var* v = CG::Var::cast(it.current());
            // The role check leaves out any other variable in the scope. An entry reads like
            // "state:double", and the order is part of what the tests compare.
            if (v != nullptr && v->role() == CG::Var::LOCAL) {
                out.push_back(std::string(v->name()) + ":" + v->type()->name());
            }
        }
        return out;
    }

    // Set by build() or directly by a test that makes another kind of function; the harness is not
    // told about it separately.
    CG::Fcn* fcn = nullptr;
    // Only build() sets this, so a test that makes its own function cannot use it.
    CG::Var* state = nullptr;
};

// ---- Region, locals and record ----

struct ShapeCase {
    std::string name;
    uint32_t config;
    // When this is not null it gives the direction and the number beside it is ignored; when it is
    // null the number is the direction.
    const char* text;
    int number;
    Placement placement;
    bool matrixSignal;
    // 1 for rising, -1 for falling and 0 for any, whether the call named the direction by text or
    // by number.
    int expectedAlgId;
    std::vector<std::string> expectedLocals;
};

// gtest finds this by overload and prints the case's name in a failure instead of the bytes of the
// struct.
void PrintTo(const ShapeCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// Takes each case through build() and translate() and inspects the result without running it.
class ZcShapeTest : public XlateTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ZcShapeTest, RegionLocalsAndRecord)
{
    const ShapeCase& c = GetParam();
    CG::Type* signal = c.matrixSignal ? t().staticMatrixType(dbl(), {3, 1}) : dbl();
    CG::AbstractCallExpr* old = build(c.placement, c.text, c.number, signal, dbl(), dbl());
    // The old call is marked before the translation so that the tag can be looked for on the new
    // one.
    old->setSourceLoc(CG::SourceLoc{"model/zc", 7, 2});
    old->setTag(41);
    translate(c.config);
    // A matrix signal makes an element-wise call of the algorithm (scalar formals), which the
    // coder's element loop resolves; the verifier takes only element-wise calls of one output.
    if (!c.matrixSignal) {
        EXPECT_EQ(verifyAll(), "");
    }
    // The old call must be taken out of the function and not left beside its replacement, or the
    // state would be updated twice.
    EXPECT_FALSE(old->isAttached());
    CG::AbstractCallExpr* call = zcCall();
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(CG::MultiOutputCallExpr::isa(call));
    // State and signal are common to both configurations; BXVQ adds two inputs, which are checked
    // to be constants further down.
    EXPECT_EQ(call->numInputs(), c.config == BXVQ ? 4u : 2u);
    EXPECT_EQ(call->numOutputs(), 2u);
    EXPECT_EQ(call->tag(), 41);
    CG::AlgorithmFcnInfo* record = CG::CalleeFcn::cast(call->calleeFcn())->getAlgorithmInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<int>(record->getAlgorithmId()), c.expectedAlgId);
    // Only the algorithm id depends on the direction. The other fields of the record are the same
    // for every case of the table.
    EXPECT_EQ(static_cast<int>(record->getNumIterations()), -1);
    EXPECT_EQ(record->getIntAfterIterations(), -1);
    EXPECT_EQ(record->getOperationType(), nullptr);
    EXPECT_EQ(record->getFcnKind(), 0u);
    // Compared as a whole list, so a missing, extra or reordered local fails as well as one of the
    // wrong type.
    EXPECT_EQ(locals(), c.expectedLocals);
    // Input 0 reads the state; the outputs write tempOutEvent and outState.
    EXPECT_EQ(call->input(0)->operand(0)->var(), state);
    EXPECT_EQ(std::string(call->output(0)->var()->name()), "tempOutEvent");
    EXPECT_EQ(std::string(call->output(1)->var()->name()), "outState");
    if (c.config == BXVQ) {
        EXPECT_TRUE(CG::ConstExpr::isa(call->input(2)) && CG::ConstExpr::isa(call->input(3)));
    }
    // The region's statements: [tempInputSignal = u]; the call; [event = tempOutEvent]; state = outState.
    std::string text = CG::Printer::print(fcn);
    // The algorithm writes its new state to a local of its own; this copy is what carries it into
    // the caller's variable for the next sample.
    EXPECT_NE(text.find("state = outState;"), std::string::npos) << text;
    // Both sides are booleans, so this checks two things: a matrix signal is copied to a
    // temporary, and a scalar signal is not.
    EXPECT_EQ(text.find("tempInputSignal = u0;") != std::string::npos, c.matrixSignal) << text;
    if (c.placement == Placement::ASSIGNED) {
        // An assigned call needs no hoisted local: the event goes from the call's output straight
        // to the original target.
        EXPECT_NE(text.find("y0 = tempOutEvent;"), std::string::npos) << text;
    }
    if (c.placement == Placement::NESTED || c.placement == Placement::CONDITION) {
        // The surrounding expression reads this local where the call stood, so the copy has to
        // come before that statement.
        EXPECT_NE(text.find("hoistedOutEvent = tempOutEvent;"), std::string::npos) << text;
    }
}

std::vector<ShapeCase> shapeCases()
{
    // The first entry is the variable that build() declares; the rest are made by the translation,
    // in this order.
    const std::vector<std::string> scalar = {"state:double", "outState:double", "tempOutEvent:double"};
    // The hoisted event is declared ahead of tempOutEvent, because the list follows the order of
    // the scope and not the order of use.
    const std::vector<std::string> hoisted = {"state:double", "outState:double", "hoistedOutEvent:double",
                                              "tempOutEvent:double"};
    const std::vector<std::string> matrix = {"state:double", "outState:double", "tempInputSignal:double[3x1]",
                                             "tempOutEvent:double"};
    // Each row gives name, configuration, direction text, direction number, placement, matrix
    // signal, algorithm id and locals. In the rows with a text the number is 0 and has no effect:
    // RisingTextPlc still expects id 1.
    return {
        {"RisingTextPlc", PLC, "RISING_ZERO_CROSSING", 0, Placement::ASSIGNED, false, 1, scalar},
        {"RisingNumberPlc", PLC, nullptr, 1, Placement::ASSIGNED, false, 1, scalar},
        {"FallingTextBxvq", BXVQ, "FALLING_ZERO_CROSSING", 0, Placement::ASSIGNED, false, -1, scalar},
        {"FallingNumberBxvq", BXVQ, nullptr, -1, Placement::ASSIGNED, false, -1, scalar},
        {"AnyTextPlc", PLC, "ANY_ZERO_CROSSING", 0, Placement::ASSIGNED, false, 0, scalar},
        {"AnyNumberBxvq", BXVQ, nullptr, 0, Placement::ASSIGNED, false, 0, scalar},
        {"NestedPlc", PLC, "RISING_ZERO_CROSSING", 0, Placement::NESTED, false, 1, hoisted},
        {"NestedBxvq", BXVQ, nullptr, -1, Placement::NESTED, false, -1, hoisted},
        {"ConditionPlc", PLC, "ANY_ZERO_CROSSING", 0, Placement::CONDITION, false, 0, hoisted},
        {"BarePlc", PLC, "RISING_ZERO_CROSSING", 0, Placement::BARE, false, 1, scalar},
        {"BareBxvq", BXVQ, nullptr, 1, Placement::BARE, false, 1, scalar},
        {"MatrixSignalPlc", PLC, "RISING_ZERO_CROSSING", 0, Placement::ASSIGNED, true, 1, matrix},
        {"MatrixSignalBxvq", BXVQ, nullptr, 0, Placement::ASSIGNED, true, 0, matrix},
    };
}

// The case name becomes the test's suffix, so names have to be unique within the table.
INSTANTIATE_TEST_SUITE_P(Calls, ZcShapeTest, ::testing::ValuesIn(shapeCases()),
                         [](const ::testing::TestParamInfo<ShapeCase>& aInfo) { return aInfo.param.name; });

TEST_F(XlateTest, MatrixStateGivesMatrixEventAndKeepsTypes)
{
    // Signal and state are int16 matrices while the event is declared as a scalar double, which
    // shows which type each local is derived from.
    CG::Type* m = t().staticMatrixType(t().integerType(16, true), {2, 1});
    build(Placement::BARE, "RISING_ZERO_CROSSING", 0, m, dbl(), m);
    translate(PLC);
    // The algorithm's formals are the element types.
    CG::Fcn* callee = zcCall()->calleeFcn();
    // Input 0 is the state; its formal is int16 although the variable is int16[2x1], since the
    // algorithm works on one element at a time.
    EXPECT_EQ(callee->inputType(0), t().integerType(16, true));
    EXPECT_EQ(callee->outputType(0), dbl());
    // tempOutEvent becomes double[2x1]: it keeps the element type of the declared event and takes
    // the matrix dimensions, one event for each element.
    EXPECT_EQ(locals(), std::vector<std::string>({"state:int16[2x1]", "outState:int16[2x1]",
                                                  "tempInputSignal:int16[2x1]", "tempOutEvent:double[2x1]"}));
}

TEST_F(XlateTest, ConfigurationZeroTranslatesNothing)
{
    build(Placement::ASSIGNED, "RISING_ZERO_CROSSING", 0, dbl(), dbl(), dbl());
    std::string before = CG::Printer::print(fcn);
    // The recorder collects the text of a failed assertion and lets the code return, so the test
    // can go on to compare the function. It has to exist before the translation starts.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    translate(0);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"fLowerConfig==ALG::AlgorithmLoweringInterface::LOWER4BXVQ || "
                                                         "fLowerConfig==ALG::AlgorithmLoweringInterface::LOWER4PLC"});
    // A refused configuration must leave no partial change behind, such as a new local or a
    // detached call.
    EXPECT_EQ(CG::Printer::print(fcn), before);
    // Through the entry point configuration 0 never translates.
    recorder.clear();
    // The driver is switched off so that a translated call would still be there for zcCall() to
    // find. The recorder was cleared first, so only reports of the entry point count.
    lowerModule(module, utilities, qxtest::EntryFlags().withoutDriver());
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_EQ(zcCall(), nullptr);
}

// ---- The translated module over a signal ----

struct RunCase {
    std::string name;
    uint32_t config;
    int direction;
    Placement placement;
    // The types are given as functions because the parameter tables are built outside any test,
    // where no type factory is at hand; each test calls them with its own factory.
    CG::Type* (*signal)(CG::TypeFactory&);
    CG::Type* (*event)(CG::TypeFactory&);
    CG::Type* (*state)(CG::TypeFactory&);
};

void PrintTo(const RunCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

CG::Type* dblT(CG::TypeFactory& t) { return t.doubleType(); }
CG::Type* s16T(CG::TypeFactory& t) { return t.integerType(16, true); }
CG::Type* s8T(CG::TypeFactory& t) { return t.integerType(8, true); }
// Binary-point scaled: the stored integer is 16 times the value, so copies through the int16
// container must keep the bits.
CG::Type* fixT(CG::TypeFactory& t) { return t.fixptType(true, 16, 1.0, -4, 0.0); }
CG::Type* sglT(CG::TypeFactory& t) { return t.singleType(); }

// Runs the translated function in the interpreter. The algorithm call gets a compiled engine as
// its callee, so that the region around it, with its copies and temporaries, is what the samples
// exercise.
class ZcRunTest : public XlateTest, public ::testing::WithParamInterface<RunCase> {
protected:
    // The engine compiled for the algorithm's callee, put in place of the callee.
    void useScriptedEngine(CG::AbstractCallExpr* aCall, const std::string& aImpl)
    {
        OZT::GlobalOptions global;
        global.setReadOnlyFlag(128);
        global.setMustInlineFlag(4);
        global.setMustNotInlineFlag(8);
        CG::Scope* common = ctx->createScope("Common Scope");
        ozttest::HostApi api(ctx.get(), common, ctx->createScope("Machine Scope"), &global, nullptr);
        zumath math;
        math.fRoundingMode = 3;
        math.fOverflowMode = 1;
        api.set_default_zumath(&math, 0);
        // The wrapper text names the engine, which is resolved from this directory.
        api.add_directory(ozttest::fixtureDir(), true);
        CG::Fcn* callee = aCall->calleeFcn();
        // The signature is copied from the algorithm's callee, so the kernel can take its place
        // without any change to the arguments or outputs of the call.
        std::vector<CG::Type*> ins, outs;
        for (unsigned i = 0; i < callee->numInputs(); ++i) {
            ins.push_back(callee->inputType(i));
        }
        for (unsigned j = 0; j < callee->numOutputs(); ++j) {
            outs.push_back(callee->outputType(j));
        }
        // The prefix keeps the wrapper apart from the engine it calls: for zc_rising4 the function
        // is kernel_zc_rising4.
        std::string kernelName = "kernel_" + aImpl;
        CG::Fcn* kernel = makeFcn(kernelName.c_str(), ins, outs, common);
        CG::Fcn* reset = CG::FcnBuilder(common, ("init_" + aImpl).c_str(), ctx->pool()).create();
        std::string text = ozttest::wrapperText(kernelName, aImpl, ins.size(), outs.size());
        OZT::ResourcePath path = OZT::ResourcePath::getDefault(u"tests/facade/algloweringxlatefacade_test.cpp");
        OZT::TextBuffer* buffer = api.new_buffer(path, wq::i18n::to_ustring(text));
        // The steps depend on each other: the session must be open before parsing, the functions
        // are checked before they are compiled, and the kernel must be finished before the call is
        // pointed at it.
        api.start_new_session(common, nullptr, reset, nullptr);
        OZT::FunctionArray* fcns = api.parse_function(kernel, buffer);
        api.check_functions(fcns);
        api.release_functions(fcns);
        api.compile_functions(true);
        api.forget_specializations();
        // Only the callee changes; inputs and outputs stay exactly as the translation made them.
        aCall->setCallee(CG::NodeFactory(aCall->cfg()).constExpr(kernel));
    }
};

// The event of each sample: 1 when the signal crossed zero in the direction since the sample
// before it (the state starts at 0), else 0.
std::vector<double> referenceEvents(const std::vector<double>& aSignal, int aDirection)
{
    // For the samples 0.5, -0.25, -1.5, 0, 0.75 and direction 0 the events are 1, 1, 0, 1, 1.
    // Reaching zero from below and leaving it upwards both count as rising, so a slow crossing
    // that stops at zero gives two events. With direction 1 the same samples give 1, 0, 0, 1, 1.
    std::vector<double> events;
    double prev = 0;
    for (double u : aSignal) {
        bool rising = (prev < 0 && u >= 0) || (prev == 0 && u > 0);
        bool falling = (prev > 0 && u <= 0) || (prev == 0 && u < 0);
        // Direction 0 passes both comparisons and so takes either kind of crossing; 1 leaves only
        // rising and -1 only falling.
        events.push_back(((aDirection >= 0 && rising) || (aDirection <= 0 && falling)) ? 1 : 0);
        // Only the sign is remembered, as in the state of the engine, so the size of the sample
        // before has no influence.
        prev = u > 0 ? 1 : (u < 0 ? -1 : 0);
    }
    return events;
}

// Compares the translated function with referenceEvents() sample by sample, for every placement
// and a few mixes of types.
TEST_P(ZcRunTest, EventsWhereTheSignalCrossesZero)
{
    const RunCase& c = GetParam();
    CG::Type* signal = c.signal(t());
    CG::Type* event = c.event(t());
    CG::Type* st = c.state(t());
    build(c.placement, nullptr, c.direction, signal, event, st);
    translate(c.config);
    // Checked once after the translation and again after the engine is put in, so a failure tells
    // which of the two steps broke the module.
    ASSERT_EQ(verifyAll(), "");
    CG::AbstractCallExpr* call = zcCall();
    ASSERT_NE(call, nullptr);
    // The fixtures have a separate engine for each direction, and a second set ending in 4 for the
    // four-input call of BXVQ. An engine of the wrong set would not fit the call's inputs.
    const char* dir = c.direction > 0 ? "zc_rising" : (c.direction < 0 ? "zc_falling" : "zc_any");
    useScriptedEngine(call, std::string(dir) + (c.config == BXVQ ? "4" : ""));
    ASSERT_EQ(verifyAll(), "");

    // The sequence crosses zero directly in both directions, rests on zero for one sample going up
    // and going down, and stays on it for two before falling. All values are multiples of 0.25 and
    // so exact in the scaled type, where 0.25 is stored as 4.
    std::vector<double> samples = {0.5, -0.25, -1.5, 0, 0.75, 2, 0, -0.5, 0.25, 0, 0, -3};
    std::vector<double> expected = referenceEvents(samples, c.direction);
    // Starts at zero, as the reference does. Each run returns the new state, which is passed into
    // the next, so the samples must be run in order.
    CG::Value s = interp().make(st, 0.0);
    for (size_t k = 0; k < samples.size(); ++k) {
        std::vector<CG::Value> out = interp().run(fcn, {interp().make(signal, samples[k]), s});
        s = out.at(1);
        double e = out.at(0).toDouble();
        // With an event of 1 the output is 1 for ASSIGNED, 2 for NESTED and 5 for CONDITION; with
        // an event of 0 it is 0, 1 and 0. BARE gives 0 either way, so there only the state shows
        // that the call ran.
        switch (c.placement) {
        case Placement::ASSIGNED: EXPECT_EQ(e, expected[k]) << "sample " << k; break;
        case Placement::NESTED: EXPECT_EQ(e, 1 + expected[k]) << "sample " << k; break;
        case Placement::CONDITION: EXPECT_EQ(e, expected[k] != 0 ? 5 : 0) << "sample " << k; break;
        case Placement::BARE: EXPECT_EQ(e, 0) << "sample " << k; break;
        }
        // Compared by sign and not by amount: a stored 1 in the scaled type reads back as 0.0625.
        double sign = samples[k] > 0 ? 1 : (samples[k] < 0 ? -1 : 0);
        // The state keeps the sign (in stored bits for a scaled state).
        EXPECT_EQ(s.toDouble() > 0, sign > 0) << "sample " << k;
        EXPECT_EQ(s.toDouble() < 0, sign < 0) << "sample " << k;
    }
}

// Two configurations, three directions and four placements make 24 cases in double; three more are
// added by hand.
std::vector<RunCase> runCases()
{
    std::vector<RunCase> cases;
    for (uint32_t config : {PLC, BXVQ}) {
        for (int direction : {1, -1, 0}) {
            for (Placement p : {Placement::ASSIGNED, Placement::NESTED, Placement::CONDITION, Placement::BARE}) {
                // Gives names such as PlcRisingAssigned or BxvqAnyCondition.
                std::string name = std::string(config == PLC ? "Plc" : "Bxvq") +
                                   (direction > 0 ? "Rising" : (direction < 0 ? "Falling" : "Any")) + placementName(p);
                cases.push_back({name, config, direction, p, &dblT, &dblT, &dblT});
            }
        }
    }
    // In the hand-written cases the signal, event and state do not all share one type, so the
    // region has to keep each variable's own type while calling a single algorithm.
    cases.push_back({"PlcScaledSignalAndState", PLC, 0, Placement::ASSIGNED, &fixT, &s8T, &fixT});
    cases.push_back({"BxvqScaledStateInt16Event", BXVQ, 1, Placement::NESTED, &fixT, &s16T, &fixT});
    cases.push_back({"PlcSingleSignalDoubleState", PLC, -1, Placement::ASSIGNED, &sglT, &dblT, &dblT});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, ZcRunTest, ::testing::ValuesIn(runCases()),
                         [](const ::testing::TestParamInfo<RunCase>& aInfo) { return aInfo.param.name; });

// ---- The whole road: translation, the driver, the scripted engine ----

struct RoadCase {
    std::string name;
    uint32_t config;
    int direction;
    bool matrixSignal;
    // The one function expected in the utilities module after lowering.
    std::string utilityName;
};

void PrintTo(const RoadCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// Nothing is put in by hand here: the engine is registered in the context and the lowering itself
// has to find and compile it.
class ZcRoadTest : public XlateTest, public ::testing::WithParamInterface<RoadCase> {};

// ALG::AlgorithmLowerModule translates the call, its driver lowers the algorithm call through
// the zero-crossing coder, and the coder interface compiles the fixture engine into the
// utility function; the lowered module then runs over a signal.
TEST_P(ZcRoadTest, LowersEndToEndAndDetectsTheCrossings)
{
    const RoadCase& c = GetParam();
    const char* dir = c.direction > 0 ? "zc_rising" : (c.direction < 0 ? "zc_falling" : "zc_any");
    // The defaults must be filled in before lower() runs, since that is when the engine is looked
    // up.
    CG_CalleeDefaults& engine = ctx->algorithmDefaults(CG::ZEROCROSSING);
    engine.loweredByOZT = true;
    // The path is built in a temporary string, so it is interned in the context to outlive this
    // statement.
    engine.scriptPath = ctx->intern(ozttest::fixtureDir() + "/" + dir + (c.config == BXVQ ? "4" : ""));
    const size_t n = c.matrixSignal ? 3 : 1;
    CG::Type* signal = c.matrixSignal ? t().staticMatrixType(dbl(), {n, 1}) : dbl();
    // One type serves as signal, event and state, so in a matrix case each element has its own
    // event and its own state.
    build(Placement::ASSIGNED, nullptr, c.direction, signal, signal, signal);
    // The entry point is not given the configuration itself; these flags select it.
    qxtest::EntryFlags flags = c.config == BXVQ ? qxtest::EntryFlags().designVerification() : qxtest::EntryFlags().plc();
    if (c.matrixSignal && c.config == BXVQ) {
        // The typed zeros of configuration 1 are scalars: a matrix state or event is reported
        // by each of the entry point's three passes and the call stays.
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        // Nothing is translated in this branch, so it checks the reports and the unchanged call
        // and returns before the checks of the lowered module.
        lower(flags);
        EXPECT_EQ(recorder.texts(), std::vector<std::string>(3, "NumericType::isa(outEventType)"));
        EXPECT_NE(CG::Printer::print(fcn).find("BxLibQXIRZCFcn("), std::string::npos);
        EXPECT_EQ(zcCall(), nullptr);
        EXPECT_EQ(verifyAll(), "");
        return;
    }
    lower(flags);
    ASSERT_EQ(verifyAll(), "");
    // An empty list in both modules means that no call was left waiting to be lowered, neither in
    // f nor in the code generated for it.
    EXPECT_TRUE(remainingCallees(module).empty());
    EXPECT_TRUE(remainingCallees(utilities).empty());
    std::vector<std::string> names;
    for (CG::Symbol* sym : utilities->symbols()) {
        if (CG::Fcn::isa(sym)) {
            names.push_back(sym->name());
        }
    }
    // A matrix signal also expects just one function: its elements share the scalar utility, so
    // the name says nothing of the dimensions.
    EXPECT_EQ(names, std::vector<std::string>{c.utilityName});

    // Element k of the signal runs the samples shifted by k, so each element crosses at its own time.
    std::vector<double> samples = {0.5, -0.25, -1.5, 0, 0.75, 2, 0, -0.5, 0.25, 0, 0, -3};
    std::vector<std::vector<double>> expected;
    for (size_t k = 0; k < n; ++k) {
        // For k = 1 the sequence starts at -0.25 and ends with the 0.5 taken from the front.
        std::vector<double> shifted(samples.begin() + static_cast<long>(k), samples.end());
        shifted.insert(shifted.end(), samples.begin(), samples.begin() + static_cast<long>(k));
        expected.push_back(referenceEvents(shifted, c.direction));
    }
    CG::Value s = interp().make(signal, 0.0);
    for (size_t i = 0; i < samples.size(); ++i) {
        std::vector<double> in;
        for (size_t k = 0; k < n; ++k) {
            // The same rotation as above, by index: element 2 at sample 11 reads samples[13 % 12],
            // which is -0.25, the last value of its shifted sequence. The two must agree, or the
            // events would be compared at the wrong times.
            in.push_back(samples[(i + k) % samples.size()]);
        }
        CG::Value u = c.matrixSignal ? interp().makeMatrix(signal, in) : interp().make(signal, in[0]);
        std::vector<CG::Value> out = interp().run(fcn, {u, s});
        s = out.at(1);
        for (size_t k = 0; k < n; ++k) {
            double e = c.matrixSignal ? out.at(0).elements().at(k).toDouble() : out.at(0).toDouble();
            EXPECT_EQ(e, expected[k][i]) << "sample " << i << " element " << k;
        }
    }
}

// Two configurations and three directions, each with a scalar and a matrix signal.
std::vector<RoadCase> roadCases()
{
    std::vector<RoadCase> cases;
    for (uint32_t config : {PLC, BXVQ}) {
        for (int direction : {1, -1, 0}) {
            for (bool matrix : {false, true}) {
                const char* d = direction > 0 ? "RISING" : (direction < 0 ? "FALLING" : "ANY");
                std::string name = std::string(config == PLC ? "Plc" : "Bxvq") +
                                   (direction > 0 ? "Rising" : (direction < 0 ? "Falling" : "Any")) +
                                   (matrix ? "MatrixSignal" : "");
                // The expected name does not depend on the matrix flag. For the BXVQ matrix cases
                // it goes unused, as the test returns after the reports.
                cases.push_back({name, config, direction, matrix,
                                 (config == PLC ? std::string("ZCFCN_d_") : std::string("rt_zcfcnd_snf")) + d});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Configurations, ZcRoadTest, ::testing::ValuesIn(roadCases()),
                         [](const ::testing::TestParamInfo<RoadCase>& aInfo) { return aInfo.param.name; });

// ---- Sign ----

TEST_F(XlateTest, SignBecomesTheSignIntrinsicAssignedToItsOutput)
{
    for (bool matrix : {false, true}) {
        // Names the round in a failure message, since both shapes run in the same test.
        SCOPED_TRACE(matrix);
        CG::Type* type = matrix ? t().staticMatrixType(dbl(), {2, 1}) : dbl();
        // The two rounds use different function names because the fixture lives through both.
        fcn = makeFcn(matrix ? "m" : "s", {type}, {type});
        auto a = facade(fcn);
        CG::Var* out = a->localV(type, "out");
        // The external call has no output: it is given a read of out as its first input. The
        // translation has to turn that input into the target of an assignment.
        CG::Fcn* callee = CG::ConstFactory(ctx.get()).externFcn("BxLibQXIRInlineSignFcn", {type, type}, {});
        CG::Expr* call = a->callE(callee, {a->derefE(out), a->derefE(fcn->inputVar(0))}, a->voidT());
        a->insertRegionAtEnd(a->basicBlockR({a->exprS(call), a->assignS(fcn->outputVar(0), a->derefE(out))}));
        translate(BXVQ);
        EXPECT_EQ(verifyAll(), "");
        std::string text = CG::Printer::print(fcn);
        CG::AbstractCallExpr* sign = nullptr;
        // Keeps the last call found; the function holds just the one that replaced the external
        // call.
        for (CG::Node* n = fcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
            if (CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n)) {
                sign = c;
            }
        }
        ASSERT_NE(sign, nullptr);
        CG::IntrinsicFcn* intrinsic = CG::IntrinsicFcn::cast(sign->calleeFcn());
        ASSERT_NE(intrinsic, nullptr);
        EXPECT_EQ(intrinsic->intrinsic(), CG::INTRINSIC_SIGN);
        // Double in both rounds: for a matrix the intrinsic is still typed by the element.
        EXPECT_EQ(intrinsic->inputType(0), dbl());
        EXPECT_EQ(intrinsic->outputType(0), dbl());
        CG::AssignExpr* assign = CG::AssignExpr::cast(sign->parent());
        ASSERT_NE(assign, nullptr);
        // The target must be the variable itself, since the statement after the call reads it for
        // the function's output.
        EXPECT_EQ(assign->lhs()->var(), out);
        // As with zero crossings, only the matrix signal is first copied to a temporary.
        EXPECT_EQ(text.find("tempInputSignSignal = u;") != std::string::npos, matrix) << text;
    }
}

TEST_F(XlateTest, CallsWithUnknownTypesOrOtherNamesAreLeftAlone)
{
    fcn = makeFcn("f", {dbl()}, {dbl()});
    auto a = facade(fcn);
    CG::Var* out = a->localV(dbl(), "out");
    // A call with an input of unknown type is passed over in silence, unlike the malformed calls
    // further down, which are reported.
    CG::Var* unknown = a->localV(t().unknownType(), "later");
    CG::Fcn* sign = CG::ConstFactory(ctx.get()).externFcn("BxLibQXIRInlineSignFcn", {dbl(), t().unknownType()}, {});
    // Differs from the translated name only in case, which shows that the names are matched
    // exactly.
    CG::Fcn* other = CG::ConstFactory(ctx.get()).externFcn("bxlibqxirinlinesignfcn", {dbl(), dbl()}, {});
    a->insertRegionAtEnd(a->basicBlockR({a->exprS(a->callE(sign, {a->derefE(out), a->derefE(unknown)}, a->voidT())),
                                         a->exprS(a->callE(other, {a->derefE(out), a->derefE(fcn->inputVar(0))}, a->voidT())),
                                         a->assignS(fcn->outputVar(0), a->derefE(out))}));
    std::string before = CG::Printer::print(fcn);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    translate(PLC);
    // An empty list matters as much as the unchanged text: neither call counts as an error.
    EXPECT_TRUE(recorder.texts().empty());
    EXPECT_EQ(CG::Printer::print(fcn), before);
}

// ---- Reports: every shape that cannot be translated stays as it was ----

struct BadCase {
    std::string name;
    // Takes the base fixture because the class with zcWith() and signWith() is declared later and
    // has this struct as its parameter. The builders cast down to it, which holds because only
    // XlateReportTest runs them.
    std::function<void(XlateTest&)> build;
    // The exact text of the one report expected; a second report from the same call fails the
    // comparison.
    std::string report;
};

void PrintTo(const BadCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

class XlateReportTest : public XlateTest, public ::testing::WithParamInterface<BadCase> {
public:
    // y = BxLibQXIRZCFcn(direction, stateInput, u) with the inputs a test makes.
    void zcWith(const std::function<std::vector<CG::Expr*>(CG::SimpleConstructionFacade&, CG::Fcn*)>& aInputs,
                int aShape = 0)
    {
        fcn = makeFcn("f", {dbl()}, {dbl()});
        auto a = facade(fcn);
        std::vector<CG::Expr*> inputs = aInputs(*a, fcn);
        std::vector<CG::Type*> types;
        for (CG::Expr* e : inputs) {
            // The callee's signature follows the inputs, whatever their number and types, so that
            // even a call with two inputs agrees with its own callee. An input without a type is
            // declared as double.
            types.push_back(e->type() ? e->type() : dbl());
        }
        CG::Fcn* callee = CG::ConstFactory(ctx.get()).externFcn("BxLibQXIRZCFcn", types, {dbl()});
        CG::Expr* call = a->callE(callee, inputs, dbl());
        CG::Var* y = fcn->outputVar(0);
        switch (aShape) {
        case 0: a->insertRegionAtEnd(a->basicBlockR(a->assignS(y, call))); break;
        case 1:  // an expression statement that is no assignment
            a->insertRegionAtEnd(a->basicBlockR(a->exprS(a->addE(call, a->numericConstE(dbl(), 1.0)))));
            break;
        case 2: {  // y = 1 && zc(...)
            // The right operand is evaluated only when the left one is true. Moving the call ahead
            // of the statement would run it every time and update the state even when the original
            // would not.
            CG::Expr* b = a->logicalAndE(a->boolE(true), a->notEqualE(call, a->numericConstE(dbl(), 0.0)));
            a->insertRegionAtEnd(a->basicBlockR(a->assignS(y, a->castE(b, dbl()))));
            break;
        }
        }
    }
    void signWith(const std::function<std::vector<CG::Expr*>(CG::SimpleConstructionFacade&, CG::Fcn*)>& aInputs,
                  bool aAssigned = false)
    {
        fcn = makeFcn("f", {dbl()}, {dbl()});
        auto a = facade(fcn);
        std::vector<CG::Expr*> inputs = aInputs(*a, fcn);
        std::vector<CG::Type*> types;
        for (CG::Expr* e : inputs) {
            types.push_back(e->type());
        }
        // Unlike the callee in the sign test above, this one has an output, which allows the call
        // to stand on the right of an assignment.
        CG::Fcn* callee = CG::ConstFactory(ctx.get()).externFcn("BxLibQXIRInlineSignFcn", types, {dbl()});
        CG::Expr* call = a->callE(callee, inputs, dbl());
        a->insertRegionAtEnd(a->basicBlockR(aAssigned ? a->assignS(fcn->outputVar(0), call) : a->exprS(call)));
    }
};

std::vector<CG::Expr*> zcInputs(CG::SimpleConstructionFacade& a, CG::Fcn* f, CG::Expr* aDirection)
{
    // State and signal are well formed here, so a report can only come from the direction that was
    // passed in.
    return {aDirection, a.derefE(a.localV(a.doubleT(), "state")), a.derefE(f->inputVar(0))};
}

TEST_P(XlateReportTest, IsReportedAndLeftUnchanged)
{
    const BadCase& c = GetParam();
    c.build(*this);
    // The text is taken before the translation, so the last check also notices a change made
    // before the bad input was found.
    std::string before = CG::Printer::print(fcn);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    translate(PLC);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.report});
    EXPECT_EQ(CG::Printer::print(fcn), before);
}

std::vector<BadCase> badCases()
{
    // The inner function captures by value because it runs long after badCases() has returned.
    auto text = [](const char* aText) {
        return [aText](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
            return zcInputs(a, f, a.constE(a.fcn()->ctx()->newStringConst(nullptr, aText)));
        };
    };
    auto number = [](double aValue) {
        return [aValue](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
            return zcInputs(a, f, a.numericConstE(a.doubleT(), aValue));
        };
    };
    return {
        {"DirectionNotConstant",
         [](XlateTest& t) {
             // The direction is read from the function's input, so no algorithm can be chosen at
             // translation time.
             static_cast<XlateReportTest&>(t).zcWith(
                 [](CG::SimpleConstructionFacade& a, CG::Fcn* f) { return zcInputs(a, f, a.derefE(f->inputVar(0))); });
         },
         "ConstExpr::isa(zcFcnTypeExpr)"},
        {"DirectionNumberTwo", [=](XlateTest& t) { static_cast<XlateReportTest&>(t).zcWith(number(2)); },
         "algId==-1 || algId==0 || algId==1"},
        {"DirectionLowerCase",
         [=](XlateTest& t) { static_cast<XlateReportTest&>(t).zcWith(text("rising_zero_crossing")); }, "false"},
        {"DirectionNullText", [=](XlateTest& t) { static_cast<XlateReportTest&>(t).zcWith(text(nullptr)); },
         "zcFcnTypeStr"},
        {"StateNotARead",
         [](XlateTest& t) {
             // The state is a constant, which leaves no variable for the new state to be written
             // to.
             static_cast<XlateReportTest&>(t).zcWith([](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
                 return std::vector<CG::Expr*>{a.numericConstE(a.doubleT(), 1), a.numericConstE(a.doubleT(), 0),
                                               a.derefE(f->inputVar(0))};
             });
         },
         "DerefExpr::isa(inExpr)"},
        {"StateReadThroughPointer",
         [](XlateTest& t) {
             // The state passes the check for a read, but what it reads is the target of a pointer
             // and not a named variable, so the second check reports it.
             static_cast<XlateReportTest&>(t).zcWith([](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
                 CG::Var* p = a.localV(a.pointerT(a.doubleT()), "p");
                 return std::vector<CG::Expr*>{a.numericConstE(a.doubleT(), 1), a.derefE(a.derefE(p)),
                                               a.derefE(f->inputVar(0))};
             });
         },
         "VarExpr::isa(inStateDerefExpr->expr())"},
        {"TwoInputs",
         [](XlateTest& t) {
             // The state is the input left out of the usual three.
             static_cast<XlateReportTest&>(t).zcWith([](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
                 return std::vector<CG::Expr*>{a.numericConstE(a.doubleT(), 1), a.derefE(f->inputVar(0))};
             });
         },
         "a zero-crossing call has 3 inputs"},
        {"StatementNotAnAssignment", [=](XlateTest& t) { static_cast<XlateReportTest&>(t).zcWith(number(1), 1); },
         "AssignExpr::isa(callExpr)"},
        {"InShortCircuitOperand", [=](XlateTest& t) { static_cast<XlateReportTest&>(t).zcWith(number(1), 2); },
         "a zero-crossing call in an operand evaluated only sometimes is not hoisted"},
        {"SignAssigned",
         [](XlateTest& t) {
             // The inputs are valid; only the place is wrong, since a sign call has to be the
             // whole statement.
             static_cast<XlateReportTest&>(t).signWith(
                 [](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
                     return std::vector<CG::Expr*>{a.derefE(a.localV(a.doubleT(), "o")), a.derefE(f->inputVar(0))};
                 },
                 true);
         },
         "callExpr==aCallExpr"},
        {"SignOutputNotARead",
         [](XlateTest& t) {
             // The sign counterpart of the state read through a pointer: the output must be a
             // plain variable.
             static_cast<XlateReportTest&>(t).signWith([](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
                 CG::Var* p = a.localV(a.pointerT(a.doubleT()), "p");
                 return std::vector<CG::Expr*>{a.derefE(a.derefE(p)), a.derefE(f->inputVar(0))};
             });
         },
         "VarExpr::isa(outDerefExpr->expr())"},
        {"SignOneInput",
         [](XlateTest& t) {
             static_cast<XlateReportTest&>(t).signWith([](CG::SimpleConstructionFacade& a, CG::Fcn* f) {
                 return std::vector<CG::Expr*>{a.derefE(f->inputVar(0))};
             });
         },
         "a sign call has 2 inputs"},
    };
}

INSTANTIATE_TEST_SUITE_P(Shapes, XlateReportTest, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase>& aInfo) { return aInfo.param.name; });

// ---- The zero-crossing coder's names ----

struct NameCase {
    std::string name;
    uint32_t config;
    int direction;
    // Only the signal's type varies; event and state are double in every case.
    CG::Type* (*signal)(CG::TypeFactory&);
    std::string expected;
};

void PrintTo(const NameCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

// Asks the coder for a name directly, without lowering the call or compiling an engine.
class ZcNameTest : public XlateTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ZcNameTest, UtilityFunctionName)
{
    const NameCase& c = GetParam();
    CG::Type* signal = c.signal(t());
    build(Placement::ASSIGNED, nullptr, c.direction, signal, dbl(), dbl());
    // The coder works on the algorithm call, so the translation has to come first.
    translate(c.config);
    CG::AbstractCallExpr* call = zcCall();
    ASSERT_NE(call, nullptr);
    // The services get the same configuration as the translation; the form of the name depends on
    // it.
    qxtest::TestServices services(module, utilities, c.config);
    ALG::ZcFcnCoder coder(&services, fcn, call, CG::CalleeFcn::cast(call->calleeFcn())->mathModes());
    CG::StringBuffer name;
    coder.buildUtilityFcnName(name);
    EXPECT_EQ(name.str(), c.expected);
}

// PLC names carry just the signal's type and the direction. BXVQ has a short form when all types
// are double; otherwise it lists them one by one, so an int16 signal, the second input, appears as
// U2s16.
INSTANTIATE_TEST_SUITE_P(
    Names, ZcNameTest,
    ::testing::ValuesIn(std::vector<NameCase>{
        {"PlcDoubleRising", PLC, 1, &dblT, "ZCFCN_d_RISING"},
        {"PlcInt16Falling", PLC, -1, &s16T, "ZCFCN_s16_FALLING"},
        {"PlcScaledAny", PLC, 0, &fixT, "ZCFCN_s16En4_ANY"},
        {"BxvqDoubleFalling", BXVQ, -1, &dblT, "rt_zcfcnd_snfFALLING"},
        {"BxvqInt16Rising", BXVQ, 1, &s16T, "rt_zcfcn_U1d_U2s16_U3d_U4d_Yd_floor_snfRISING"},
    }),
    [](const ::testing::TestParamInfo<NameCase>& aInfo) { return aInfo.param.name; });

}  // namespace
