// The coder base with small test coders: what it keeps, expands, builds inline or replaces by a
// call of an implementation function; the utility functions it makes, shares and finds again;
// the call-site helpers; the names; and the checks it reports.
#include "math/scalarmathcoder.hpp"

#include <cmath>
#include <memory>

#include "LoweringHarness.hpp"
#include "oztinterface/coderinterface.hpp"
#include "qxir/Assert.hpp"
#include "services/SharedUtilityInterface.hpp"

namespace {

using ALG::AlgorithmLoweringInterface;
using CG::AbstractCallExpr;
using CG::Array;
using CG::Region;
using CG::Type;
using CG::Var;

// y = u + 1 in the output type; nothing for an unused result.
class IncrementCoder : public ALG::ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    // The null check on the output decides what happens to a bare call. An empty block is a body
    // that does nothing, so the call statement disappears. A null region would instead mean that
    // there is no body, and the call would stay.
    Region* buildBodyR(Array<Var*>& aIn, Array<Var*>& aOut) override
    {
        Var* y = aOut.get(0);
        if (y == nullptr) {
            return basicBlockR();
        }
        // The constant takes the type of y, as does the sum. For a 16-bit type with four fraction
        // bits the body prints as u + fixpt<s,16,-4>(1.0), the text that several tests compare
        // against.
        return basicBlockR(assignS(y, addE(derefE(aIn.get(0)), numericConstE(y->type(), 1), y->type())));
    }
};

// Gives up with a report while its body is half built.
class ReportingCoder : public ALG::ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    // The local and the block are built before the check on purpose. A report at the very start
    // would leave nothing half built, and the test of the report would prove little about
    // clean-up. The condition fails because basicBlockR has just returned a region.
    Region* buildBodyR(Array<Var*>& aIn, Array<Var*>&) override
    {
        Var* t = localV(aIn.get(0)->type(), "t");
        Region* r = basicBlockR(assignS(t, derefE(aIn.get(0))));
        ALG_REQUIRE_TEXT(r == nullptr, "the body gives up");
        return r;
    }
};

// Builds no body.
class RefusingCoder : public ALG::ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
};

// Lowers element by element over a matrix input.
class ElementLoopCoder : public IncrementCoder {
public:
    using IncrementCoder::IncrementCoder;
    // The type is read from the argument of the call and not from the callee, because a callee
    // with scalar types can be called with a matrix. In the test on sin the callee takes a double
    // while the argument is a double[3], so the flag becomes 1.
    void configure() override { mUseElementLoop = CG::MatrixType::isa(lowerFcnCallExpr()->input(0)->type()) ? 1 : 0; }
};

// Kind 1 bodies set y = 7.
class KindCoder : public IncrementCoder {
public:
    using IncrementCoder::IncrementCoder;
    // The output is fetched through getOutputVar, which reports a call that does not have exactly
    // one output. The Var is used without a null check, so this body needs a call whose result is
    // used. The 7 cannot be mistaken for the ordinary body's u + 1 at the tested input of 2.
    Region* buildKind1BodyR() override
    {
        Var* y = nullptr;
        getOutputVar(y);
        return basicBlockR(assignS(y, numericConstE(y->type(), 7)));
    }
};

// Has no body of its own: leaves every call to the target.
class LeavingCoder : public IncrementCoder {
public:
    using IncrementCoder::IncrementCoder;
    // The inherited body would turn the call into u + 1. A call that stays therefore shows that
    // this answer was respected, not that a body was lacking.
    bool leavesCallToTarget() override { return true; }
};

// Three outputs: y0 = u, y1 = u + 1, y2 = u + 2.
class ThreeOutputCoder : public ALG::ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    // Each sum is formed in the type of its own output, so the outputs need not share one type.
    // The loop reads indices 0 to 2 without a null check, so the call must have three outputs and
    // use each of them.
    Region* buildBodyR(Array<Var*>& aIn, Array<Var*>& aOut) override
    {
        Region* r = basicBlockR();
        for (int j = 0; j < 3; ++j) {
            Type* t = aOut.get(j)->type();
            r->append(assignS(aOut.get(j), addE(derefE(aIn.get(0)), numericConstE(t, j), t)));
        }
        return r;
    }
};

// The body is a plain copy of the input, since the test that uses this coder looks at the names of
// the utility functions and not at their results.
class NRTestCoder : public ALG::MathNRCoder {
public:
    using MathNRCoder::MathNRCoder;
    Region* buildBodyR(Array<Var*>& aIn, Array<Var*>& aOut) override
    {
        return basicBlockR(assignS(aOut.get(0), derefE(aIn.get(0))));
    }
};

// What the last coder saw.
struct Seen {
    // The record lives in function statics because the driver makes the coder itself, so a test
    // has no coder object to ask afterwards. Each ModeCoder overwrites what the one before it
    // left, so a test must read the record before it lowers another call.
    static CG::MathModes& modes()
    {
        static CG::MathModes m;
        return m;
    }
    static std::string& name()
    {
        static std::string n;
        return n;
    }
};

class ModeCoder : public IncrementCoder {
public:
    // Modes and name are recorded at construction, once the base constructor has taken the modes.
    // They are therefore available whatever the lowering that follows returns.
    ModeCoder(ALG::CoderServices* aL, CG::Fcn* aF, AbstractCallExpr* aC, const CG::MathModes* aM)
        : IncrementCoder(aL, aF, aC, aM)
    {
        Seen::modes() = getMathModes();
        CG::StringBuffer n;
        buildUtilityFcnName(n);
        Seen::name() = n.str();
    }
};

// The library algorithms whose calls on matrices the coder base expands element by element.
std::vector<CG::AlgorithmIntrinsic> elementwiseAlgorithms()
{
    // The fixture registers coders from this list and the matrix test loops over it, so an
    // algorithm added here is both registered and tested.
    return {CG::LOOKUP_1D, CG::LOOKUP_2D, CG::LOOKUP_3D, CG::LOOKUP_4D,  CG::LOOKUP_5D,       CG::LOOKUP_ND,
            CG::PRELOOKUP_FCN, CG::INTERP_1D, CG::INTERP_2D, CG::INTERP_3D, CG::INTERP_4D, CG::INTERP_5D,
            CG::INTERP_ND, CG::LOOKUPND_DIRECT, CG::NRANDOM, CG::URANDOM};
}

// GoogleTest makes a new fixture object for each test, so a coder that one test adds to the table
// does not reach the next test.
class CoderBaseTest : public qxtest::LoweringTest {
protected:
    CoderBaseTest()
    {
        coders.setIntrinsicCoder(CG::INTRINSIC_EXP, &ALG::runCoder<IncrementCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_LOG, &ALG::runCoder<RefusingCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_LOG10, &ALG::runCoder<ReportingCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_SIN, &ALG::runCoder<ElementLoopCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_COS, &ALG::runCoder<KindCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_SINCOS, &ALG::runCoder<ThreeOutputCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_TAN, &ALG::runCoder<ModeCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_ATAN, &ALG::runCoder<LeavingCoder>);
        coders.setLibraryCoder(CG::RECIPROCAL, &ALG::runCoder<NRTestCoder>);
        // These algorithms get a coder that builds no body. A matrix call that changes in the test
        // therefore changes through the expansion done by the base, not through a body supplied by
        // the test coder.
        for (CG::AlgorithmIntrinsic id : elementwiseAlgorithms()) {
            coders.setLibraryCoder(id, &ALG::runCoder<RefusingCoder>);
        }
        // The registered body is u + 1 and not a square, so an input of 1.25 is expected to give
        // 2.25. That also shows the value came from the test coder.
        coders.setLibraryCoder(CG::MAGSQUARED, &ALG::runCoder<IncrementCoder>);
    }

    // Signed, 16 bits, four of them after the binary point: steps of 1/16 from -2048 to 2047.9375.
    // Inputs such as 2.5 (stored as 40) and 1.25 (stored as 20) are exact, so the tests can
    // compare results with EXPECT_EQ.
    Type* s16() { return fix(true, 16, 4); }

    // y = <intrinsic>(u) in a new function of the module; the callee's inline request as given.
    AbstractCallExpr* callIn(CG::Fcn* aFcn, CG::Intrinsic aIntrinsic, bool aInline, CG::Expr* aInput = nullptr)
    {
        // The inline request has to be set before the call is made, because a callee takes the
        // defaults at the time it is created. The setting stays in the context afterwards, so it
        // is written on each use and not left to what an earlier call chose.
        ctx->intrinsicDefaults(aIntrinsic).generateInlinedCode = aInline;
        auto f = facade(aFcn);
        CG::Expr* in = aInput ? aInput : f->derefE(aFcn->inputVar(0));
        // The null last argument gives no modes of its own, and the names the tests expect for
        // such calls end in "_floor". A test that needs other modes builds its call itself or sets
        // them on the callee.
        AbstractCallExpr* call = f->getIntrinsicFcnCall(aIntrinsic, in->type(), aFcn->outputType(0), in, nullptr);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(aFcn->outputVar(0), call)));
        return call;
    }

    // This overload hides the one of the base class, so the base has to be named in the call
    // below. Each use makes another driver; a test that needs what a driver remembers, such as its
    // name map, must keep the returned pointer.
    std::unique_ptr<AlgorithmLoweringInterface> driver(bool aShared = true, SCM::SharedUtilityInterface* aScm = nullptr)
    {
        return LoweringTest::driver(&coders, aShared, aScm);
    }

    // The input is converted to the type of the function's first input and the first output comes
    // back as a double. The interpreter is made anew for each run, so a function changed since the
    // last run is executed as it is now.
    double run(CG::Fcn* aFcn, double aInput)
    {
        CG::Interpreter fresh(ctx.get());
        return fresh.run(aFcn, {fresh.make(aFcn->inputType(0), aInput)})[0].toDouble();
    }

    // Drivers receive the address of this table, so it must outlive them. Tests add to it before
    // they make the driver that needs the new entry.
    ALG::CoderTable coders;
};

TEST_F(CoderBaseTest, ACallIsReplacedByACallOfASharedUtilityFunction)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    AbstractCallExpr* call = callIn(f, CG::INTRINSIC_EXP, false);
    // The return value 1 says that the call was replaced; 0 says that the original call was kept,
    // or that it now stands in a loop and is still left to the target.
    EXPECT_EQ(driver()->lowerIntrinsicCall(f, call), 1);
    // Lowering a single call leaves this tidying to the caller, so it comes before the printed
    // text is compared. The tests that go through the driver's run() print without it.
    f->cfg()->makeCompact();
    ASSERT_EQ(utilities->numSymbols(), 1u);
    CG::Fcn* util = CG::Fcn::cast(utilities->symbol(0));
    // The name is put together from "rt_", the name of the intrinsic, the type code and the
    // rounding mode. In s16En4, s16 is the signed 16-bit type and En4 its exponent of -4. Wrapping
    // on overflow adds nothing, whereas saturation would add "_sat".
    EXPECT_STREQ(util->name(), "rt_exps16En4_floor");
    EXPECT_STREQ(util->inputVar(0)->name(), "u");
    EXPECT_STREQ(util->outputVar(0)->name(), "y");
    EXPECT_TRUE(util->isShared());
    EXPECT_FALSE(util->storeAddr());
    EXPECT_EQ(CG::Printer::print(f), "fcn f(fixpt<s,16,-4> u) -> (fixpt<s,16,-4> y)\n{\n    y = rt_exps16En4_floor(u);\n}\n");
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(run(f, 2.5), 3.5);
}

TEST_F(CoderBaseTest, AUtilityFunctionIsFoundAgainByALaterCallAndALaterPass)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    CG::Fcn* g = makeFcn("g", {s16()}, {s16()});
    callIn(f, CG::INTRINSIC_EXP, false);
    callIn(g, CG::INTRINSIC_EXP, false);
    SCM::RecordingSharedUtilityInterface scm;
    // One run covers both functions. The call lowered first makes the utility function; the other
    // arrives at the same name and takes the existing one, so the scope ends up with one symbol.
    driver(true, &scm)->run();
    EXPECT_EQ(utilities->numSymbols(), 1u);
    // Intrinsics that the IR core does not lower are not cached: each call proposes its name.
    ASSERT_EQ(scm.registrations().size(), 2u);
    // The identity is the prefix "ScalarMath" followed by the proposed name, and the data is the
    // name alone. A scripted answer has to use the same identity, prefix included, as the next
    // test does.
    EXPECT_EQ(scm.registrations()[0].identity, "ScalarMathrt_exps16En4_floor");
    EXPECT_EQ(scm.registrations()[0].data, "rt_exps16En4_floor");
    CG::Fcn* h = makeFcn("h", {s16()}, {s16()});
    callIn(h, CG::INTRINSIC_EXP, false);
    // This is another driver, with no shared utility interface and no memory of the first run. The
    // function can be found again because it is still in the utility scope.
    driver()->run();
    EXPECT_EQ(utilities->numSymbols(), 1u);
    EXPECT_EQ(verifyAll(), "");
    // The input -1 gives -1 + 1 = 0, computed by the function that the first run made.
    EXPECT_EQ(run(h, -1), 0.0);
}

TEST_F(CoderBaseTest, TheSharedUtilityInterfaceNamesTheFunction)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    AbstractCallExpr* call = callIn(f, CG::INTRINSIC_EXP, false);
    SCM::RecordingSharedUtilityInterface scm;
    // The answer is scripted before the driver runs, because the name is asked for while the
    // function is being made. The function must then carry the answered name and not the proposed
    // one.
    scm.answer("ScalarMathrt_exps16En4_floor", "common_exp");
    EXPECT_EQ(driver(true, &scm)->lowerIntrinsicCall(f, call), 1);
    ASSERT_EQ(utilities->numSymbols(), 1u);
    EXPECT_STREQ(utilities->symbol(0)->name(), "common_exp");
}

TEST_F(CoderBaseTest, WithoutSharingTheFunctionGoesIntoTheModuleAndLibraryCalleesAreCached)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    CG::Fcn* g = makeFcn("g", {s16()}, {s16()});
    for (CG::Fcn* fcn : {f, g}) {
        auto fb = facade(fcn);
        AbstractCallExpr* call = fb->getIntrinsicFcnCall(CG::MAGSQUARED, {s16()}, {s16()}, {fb->derefE(fcn->inputVar(0))}, nullptr);
        fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(fcn->outputVar(0), call)));
    }
    ctx->algorithmDefaults(CG::MAGSQUARED).generateInlinedCode = false;
    // The defaults apply to callees made from now on; these were made already.
    for (CG::Fcn* fcn : {f, g}) {
        // The walk goes over all nodes of the graph and cast yields null for those that are not
        // calls. The request is cleared on the callee itself, and before the driver runs, so that
        // both calls take the utility path.
        for (CG::Node* n = fcn->cfg()->firstNode(); n; n = n->nextNode()) {
            if (AbstractCallExpr* c = AbstractCallExpr::cast(n)) {
                CG::CalleeFcn::cast(c->calleeFcn())->attributes().generateInlinedCode = false;
            }
        }
    }
    SCM::RecordingSharedUtilityInterface scm;
    auto d = driver(false, &scm);
    d->run();
    EXPECT_EQ(utilities->numSymbols(), 0u);
    EXPECT_EQ(module->numSymbols(), 3u);  // f, g and one utility function
    // Two calls lead to one registration, because the second call gets the cached callee without
    // proposing a name. The intrinsics in the earlier test were registered twice. The interface is
    // asked for a name even though the function goes into the module.
    EXPECT_EQ(scm.registrations().size(), 1u);
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(run(g, 1.25), 2.25);
}

TEST_F(CoderBaseTest, AFunctionWhoseBodyFailsIsDestroyedAndTheCallStays)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    AbstractCallExpr* call = callIn(f, CG::INTRINSIC_LOG, false);
    auto d = driver();
    EXPECT_EQ(d->lowerIntrinsicCall(f, call), 0);
    EXPECT_TRUE(call->isAttached());
    EXPECT_EQ(utilities->numSymbols(), 0u);
    // The lookup uses the name map of the driver that failed, which is why that driver is kept in
    // a variable. An entry left behind in the map would lead a later call to a destroyed function,
    // even though the scope itself looks empty.
    CG::FixptConstructionFacade lookup(f, &checker, utilities, nullptr, d->getNameMap(), nullptr);
    EXPECT_EQ(lookup.findFcn("rt_logs16En4_floor"), nullptr);
    EXPECT_EQ(verifyAll(), "");
}

TEST_F(CoderBaseTest, AReportWhileABodyIsBuiltLeavesNoFunctionBehindInBothHandlerModes)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    callIn(f, CG::INTRINSIC_LOG10, false);
    // The text is taken once, before both rounds. The second round starts from the module the
    // first one left, so a remnant of the first would show in either comparison.
    std::string before = CG::Printer::print(module);
    for (auto mode : {CG::AssertionRecorder::RECORD_AND_THROW, CG::AssertionRecorder::RECORD_AND_RETURN}) {
        CG::AssertionRecorder recorder(mode);
        try {
            driver()->run();
        } catch (const CG::AssertionFailure&) {
            // In the returning mode the run is expected to end normally, so an exception that
            // arrives here in that mode fails the test.
            EXPECT_EQ(mode, CG::AssertionRecorder::RECORD_AND_THROW);
        }
        // The first text is compared, since that is the report that started the failure. More
        // reports may follow it without failing the test.
        EXPECT_EQ(recorder.texts().front(), "the body gives up");
        EXPECT_EQ(utilities->numSymbols(), 0u);
        EXPECT_EQ(CG::Printer::print(module), before);
        EXPECT_EQ(verifyAll(), "");
    }
}

TEST_F(CoderBaseTest, ACallKeptForTheTargetLibraryIsUnchangedOrLoopedOverItsElements)
{
    // The flag is set before the calls are built, so that both callees below take it over from the
    // defaults.
    ctx->intrinsicDefaults(CG::INTRINSIC_SIN).hasTflImpl = true;
    CG::Fcn* scalar = makeFcn("scalar", {s16()}, {s16()});
    // Inline code is requested here as well, yet the call is expected to stay: an implementation
    // in the target library takes precedence over the request.
    AbstractCallExpr* kept = callIn(scalar, CG::INTRINSIC_SIN, true);
    EXPECT_EQ(driver()->lowerIntrinsicCall(scalar, kept), 0);
    EXPECT_TRUE(kept->isAttached());

    Type* m = t().staticMatrixType(t().doubleType(), {3});
    CG::Fcn* vec = makeFcn("vec", {m}, {m});
    auto fb = facade(vec);
    // This scalar call is never inserted. It is built to obtain a callee with scalar types, and
    // its constant 0 just supplies an argument. The callee is then called with a matrix, which
    // makes a call that needs the loop over its elements.
    CG::IntrinsicFcn* sinCallee = CG::IntrinsicFcn::cast(
        fb->getIntrinsicFcnCall(CG::INTRINSIC_SIN, t().doubleType(), t().doubleType(), fb->numericConstE(t().doubleType(), 0), nullptr)
            ->calleeFcn());
    AbstractCallExpr* onMatrix = CG::AbstractCallExpr::cast(fb->callE(sinCallee, {fb->derefE(vec->inputVar(0))}, m));
    fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(vec->outputVar(0), onMatrix)));
    // The result is 0 although the function changes. The matrix call gives way to a loop, but the
    // scalar call inside it is still left to the target, so no body was put in place of the call.
    EXPECT_EQ(driver()->lowerIntrinsicCall(vec, onMatrix), 0);
    vec->cfg()->makeCompact();
    EXPECT_EQ(CG::Printer::print(vec), "fcn vec(double[3] u) -> (double[3] y)\n{\n    int32 iU;\n\n"
                                       "    for (iU = 0; iU <= (int32)3 - 1; iU++) {\n"
                                       "        y[iU] = sin(u[iU]);\n    }\n}\n");
    EXPECT_EQ(verifyAll(), "");
    CG::Interpreter interp(ctx.get());
    std::vector<CG::Value> out = interp.run(vec, {interp.makeMatrix(m, {0, 1, 2})});
    // The last element is compared with the real sine of 2, about 0.909. The body of the test
    // coder would have given 3, so this also shows that it was not used.
    EXPECT_DOUBLE_EQ(out[0].elements()[2].toDouble(), std::sin(2.0));
}

TEST_F(CoderBaseTest, LibraryCallsOnMatricesAreExpandedElementByElement)
{
    Type* d = t().doubleType();
    Type* m = t().staticMatrixType(d, {2});
    for (CG::AlgorithmIntrinsic id : elementwiseAlgorithms()) {
        SCOPED_TRACE(id);
        for (bool keptForTarget : {false, true}) {
            CG::Fcn* f = makeFcn("f", {m}, {m});
            auto fb = facade(f);
            CG::AlgorithmFcnInfo info(d, 0, 0, 0);
            AbstractCallExpr* scalarCall = fb->getIntrinsicFcnCall(id, {d}, {d},
                                                                   {fb->numericConstE(d, 0)}, nullptr, &info);
            CG::LibraryFcn* callee = CG::LibraryFcn::cast(scalarCall->calleeFcn());
            callee->attributes().hasTflImpl = keptForTarget;
            // The flag is cleared first so that the check after the lowering proves that the
            // expansion set it.
            callee->getAlgorithmInfo()->setHasBeenScalarized(false);
            AbstractCallExpr* call = CG::AbstractCallExpr::cast(fb->callE(callee, {fb->derefE(f->inputVar(0))}, m));
            fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), call)));
            // Both variants are expanded, as the detached call below confirms. They differ in the
            // count: 0 when the element calls stay with the target, 1 otherwise.
            EXPECT_EQ(driver()->lowerLibraryCall(f, call), keptForTarget ? 0 : 1);
            EXPECT_TRUE(callee->getAlgorithmInfo()->getHasBeenScalarized());
            EXPECT_FALSE(call->isAttached());
            // No function of this name may remain in the module once the expansion is done.
            EXPECT_EQ(module->findByName("intrinsic loop fcn"), nullptr);
            f->cfg()->makeCompact();
            EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(f)), "");
            if (keptForTarget) {
                CG::Interpreter interp(ctx.get());
                // The kept element calls have no body to execute, so the interpreter needs a host
                // function under the name of the callee. Doubling makes the result easy to trace:
                // 1.5 and -3 become 3 and -6, which also shows that each element reached its own
                // place.
                interp.registerHostFunction(callee->name(), [](CG::Interpreter& aIn, const CG::Fcn* aCallee,
                                                                const std::vector<CG::Value>& aInputs) {
                    return std::vector<CG::Value>{aIn.make(aCallee->outputType(0), 2 * aInputs[0].toDouble())};
                });
                EXPECT_EQ(interp.run(f, {interp.makeMatrix(m, {1.5, -3})})[0].toString(), "[3, -6]");
            }
            // The function is destroyed at the end of each round, so the next round can make
            // another "f" in the same module.
            CG::cg_fcn_destroy(f);
        }
    }
}

TEST_F(CoderBaseTest, InlineBodiesAreChosenByTheFunctionKind)
{
    struct Case {
        const char* name;
        bool withRecord;
        uint32_t kind;
        CG::Intrinsic intrinsic;
        int result;
        double output;  // of u = 2
    };
    // With u = 2 the ordinary body gives 2 + 1 = 3 and the kind 1 body gives 7, so the output
    // tells which one was chosen. A missing record, kind 0 and kind 9, for which this coder has no
    // body, all lead to the ordinary one.
    std::vector<Case> cases = {
        {"no record", false, 0, CG::INTRINSIC_COS, 1, 3.0},
        {"kind 0", true, 0, CG::INTRINSIC_COS, 1, 3.0},
        {"kind 1", true, 1, CG::INTRINSIC_COS, 1, 7.0},
        {"kind 9", true, 9, CG::INTRINSIC_COS, 1, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
        AbstractCallExpr* call = callIn(f, c.intrinsic, true);
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0, c.kind);
        // The record is set on the callee after the call is built and before it is lowered. Null
        // removes a record the callee may already have, which is what the first case needs.
        CG::CalleeFcn::cast(call->calleeFcn())->setAlgorithmInfo(c.withRecord ? ctx->copyRecord(info) : nullptr);
        EXPECT_EQ(driver()->lowerIntrinsicCall(f, call), c.result);
        f->cfg()->makeCompact();
        EXPECT_EQ(utilities->numSymbols(), 0u);
        EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(f)), "");
        EXPECT_EQ(run(f, 2), c.output);
        CG::cg_fcn_destroy(f);
    }
}

// A null inline body leaves the call as on the utility path: unchanged, without a report, and
// without the temporaries that collecting its Vars made (an operand read from a local, a call
// nested in an expression, outputs written through elements).
TEST_F(CoderBaseTest, ACallWhoseInlineBodyIsNullStaysAsItWasWithoutAReport)
{
    // The fixture registers nothing for this intrinsic. The entry must be in the table before the
    // drivers below are made.
    coders.setIntrinsicCoder(CG::INTRINSIC_ATAN2, &ALG::runCoder<RefusingCoder>);
    Type* m = t().staticMatrixType(s16(), {3});
    CG::Fcn* f = makeFcn("f", {s16()}, {s16(), m});
    auto fb = facade(f);
    Var* local = fb->localV(s16(), "w");
    fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(local, fb->derefE(f->inputVar(0)))));
    AbstractCallExpr* kindOne = callIn(f, CG::INTRINSIC_EXP, true, fb->derefE(local));
    CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0, 1);
    // IncrementCoder has an ordinary body but does not override the one for kind 1. The call must
    // therefore stay, and must not silently receive the body of another kind.
    CG::CalleeFcn::cast(kindOne->calleeFcn())->setAlgorithmInfo(ctx->copyRecord(info));
    ctx->intrinsicDefaults(CG::INTRINSIC_LOG).generateInlinedCode = true;
    AbstractCallExpr* refused = fb->getIntrinsicFcnCall(CG::INTRINSIC_LOG, s16(), s16(), fb->derefE(local), nullptr);
    fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), fb->multiplyE(refused, fb->derefE(local), s16()))));
    ctx->intrinsicDefaults(CG::INTRINSIC_ATAN2).generateInlinedCode = true;
    // The three Vars serve to build the call. Its outputs are replaced by elements of y right
    // after, so the base has to make temporaries and, once the body turns out to be null, take
    // them away again.
    std::vector<Var*> outs{local, local, local};
    AbstractCallExpr* threeOutputs = fb->getIntrinsicFcnCall(CG::INTRINSIC_ATAN2, {s16()}, {s16(), s16(), s16()},
                                                             {fb->derefE(f->inputVar(0))}, nullptr, nullptr, &outs);
    for (unsigned j = 0; j < 3; ++j) {
        threeOutputs->setOutput(j, fb->matrixElementRefE(fb->varE(f->outputVar(1)), fb->sint32E(static_cast<int32_t>(j))));
    }
    fb->insertRegionAtEnd(fb->basicBlockR(fb->exprS(threeOutputs)));
    std::string before = CG::Printer::print(f);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    for (AbstractCallExpr* call : {kindOne, refused, threeOutputs}) {
        EXPECT_EQ(driver()->lowerIntrinsicCall(f, call), 0);
        EXPECT_TRUE(call->isAttached());
    }
    f->cfg()->makeCompact();
    EXPECT_TRUE(recorder.texts().empty());
    // The printed text includes the declarations of the locals, so a temporary left behind would
    // show here even if no statement used it.
    EXPECT_EQ(CG::Printer::print(f), before);
    EXPECT_EQ(verifyAll(), "");
}

TEST_F(CoderBaseTest, TheCoderWorksWithTheCalleesModesAndPortableWrapForWrap)
{
    struct Case {
        int calleeOverflow;
        int calleeRounding;
        CG::MathModes seen;
        const char* name;
    };
    // In the first row wrap on the callee reaches the coder as portable wrap, while the name shows
    // no trace of the overflow mode. In the second row saturation passes unchanged and appears in
    // the name as "_sat".
    std::vector<Case> cases = {
        {OVERFLOW_MODE_WRAP, FXP_ROUND_ZERO, CG::MathModes(OVERFLOW_MODE_PORTWRAP, FXP_ROUND_ZERO), "rt_tans16En4_zero"},
        {OVERFLOW_MODE_SATURATE, FXP_ROUND_CONVERGENT, CG::MathModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_CONVERGENT),
         "rt_tans16En4_converge_sat"},
    };
    for (const Case& c : cases) {
        CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
        // The call is built with modes that match neither row. If the coder took these instead of
        // the ones set on the callee below, each case would fail.
        CG::MathModes callModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST);
        auto fb = facade(f);
        AbstractCallExpr* call = fb->getIntrinsicFcnCall(CG::INTRINSIC_TAN, s16(), s16(), fb->derefE(f->inputVar(0)), &callModes);
        CG::CalleeFcn::cast(call->calleeFcn())->setMathModes(CG::MathModes(c.calleeOverflow, c.calleeRounding));
        fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), call)));
        // The return value is not looked at, because the coder recorded its modes and name at
        // construction.
        driver()->lowerIntrinsicCall(f, call);
        EXPECT_EQ(Seen::modes(), c.seen);
        EXPECT_EQ(Seen::name(), c.name);
        CG::cg_fcn_destroy(f);
    }
}

TEST_F(CoderBaseTest, ReadOnlyInputsAreUsedAsTheyAreOthersAreHoisted)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    auto fb = facade(f);
    // A local can be assigned again, so the body does not read it directly; its value is first
    // copied to a temporary. The input u is never written and needs no copy.
    Var* local = fb->localV(s16(), "w");
    fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(local, fb->derefE(f->inputVar(0)))));
    callIn(f, CG::INTRINSIC_EXP, true);                           // input u: read-only
    callIn(f, CG::INTRINSIC_EXP, true, fb->derefE(local));        // a local: hoisted
    callIn(f, CG::INTRINSIC_EXP, true, fb->addE(fb->derefE(local), fb->derefE(local)));  // an expression: hoisted
    driver()->run();
    // The numbers of the temporaries do not follow the order of the statements: w + w uses tmp0
    // although it comes after the copy in tmp1. The comparison fixes this numbering too, so a
    // change in the order in which calls are handled shows up here.
    EXPECT_EQ(CG::Printer::print(f), "fcn f(fixpt<s,16,-4> u) -> (fixpt<s,16,-4> y)\n{\n    fixpt<s,16,-4> w;\n    fixpt<s,16,-4> tmp0;\n"
                                     "    fixpt<s,16,-4> tmp1;\n\n    w = u;\n    y = u + fixpt<s,16,-4>(1.0);\n"
                                     "    tmp1 = w;\n    y = tmp1 + fixpt<s,16,-4>(1.0);\n"
                                     "    tmp0 = w + w;\n    y = tmp0 + fixpt<s,16,-4>(1.0);\n}\n");
    EXPECT_EQ(verifyAll(), "");
}

TEST_F(CoderBaseTest, OutputsComeFromTheAssignmentAHoistOrNowhere)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    auto fb = facade(f);
    ctx->intrinsicDefaults(CG::INTRINSIC_EXP).generateInlinedCode = true;
    // The result of this call is an operand of a product, so there is no assignment to take the
    // output from, and a temporary has to be made. The second call has no use for its result at
    // all: its output is null, its body is empty and its statement vanishes from the expected
    // text.
    AbstractCallExpr* nested = fb->getIntrinsicFcnCall(CG::INTRINSIC_EXP, s16(), s16(), fb->derefE(f->inputVar(0)), nullptr);
    AbstractCallExpr* bare = fb->getIntrinsicFcnCall(CG::INTRINSIC_EXP, s16(), s16(), fb->derefE(f->inputVar(0)), nullptr);
    fb->insertRegionAtEnd(fb->basicBlockR(
        {fb->assignS(f->outputVar(0), fb->multiplyE(nested, fb->numericConstE(s16(), 2), s16())), fb->exprS(bare)}));
    driver()->run();
    EXPECT_EQ(CG::Printer::print(f), "fcn f(fixpt<s,16,-4> u) -> (fixpt<s,16,-4> y)\n{\n    fixpt<s,16,-4> tmp0;\n\n"
                                     "    tmp0 = u + fixpt<s,16,-4>(1.0);\n"
                                     "    y = tmp0 * fixpt<s,16,-4>(2.0);\n}\n");
    EXPECT_EQ(verifyAll(), "");
    // With u = 1 the temporary is 1 + 1 = 2 and the product with 2 gives 4.
    EXPECT_EQ(run(f, 1), 4.0);
}

// A call in the condition of an if is hoisted into an assignment, which its inline body takes
// the place of; a call whose body is null stays in the condition, and one in the test of a while
// loop is reported and stays (computed before the loop it would be computed only once).
TEST_F(CoderBaseTest, ACallInAConditionIsHoistedBeforeItsBodyReplacesIt)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    auto fb = facade(f);
    ctx->intrinsicDefaults(CG::INTRINSIC_EXP).generateInlinedCode = true;
    AbstractCallExpr* call = fb->getIntrinsicFcnCall(CG::INTRINSIC_EXP, s16(), s16(), fb->derefE(f->inputVar(0)), nullptr);
    fb->insertRegionAtEnd(fb->ifR(fb->greaterThanE(call, fb->numericConstE(s16(), 2)),
                                  fb->basicBlockR(fb->assignS(f->outputVar(0), fb->numericConstE(s16(), 1)))));
    driver()->run();
    EXPECT_EQ(CG::Printer::print(f), "fcn f(fixpt<s,16,-4> u) -> (fixpt<s,16,-4> y)\n{\n    fixpt<s,16,-4> tmp0;\n\n"
                                     "    tmp0 = u + fixpt<s,16,-4>(1.0);\n"
                                     "    if (tmp0 > fixpt<s,16,-4>(2.0)) {\n        y = fixpt<s,16,-4>(1.0);\n    }\n}\n");
    EXPECT_EQ(verifyAll(), "");
    // For u = 1.5 the hoisted value is 2.5, which is greater than 2, so the branch assigns 1.
    EXPECT_EQ(run(f, 1.5), 1.0);

    // Both rounds expect 0 and unchanged text, but for different reasons. The coder for the null
    // body gives none and makes no report. The one for the while test has a body, but the position
    // of the call rules it out, and that is reported.
    for (bool inWhile : {false, true}) {
        SCOPED_TRACE(inWhile ? "a while test" : "a null body");
        CG::Fcn* g = makeFcn(inWhile ? "w" : "g", {s16()}, {s16()});
        auto gb = facade(g);
        CG::Intrinsic id = inWhile ? CG::INTRINSIC_EXP : CG::INTRINSIC_LOG;
        ctx->intrinsicDefaults(id).generateInlinedCode = true;
        AbstractCallExpr* test = gb->getIntrinsicFcnCall(id, s16(), s16(), gb->derefE(g->inputVar(0)), nullptr);
        CG::Expr* cond = gb->greaterThanE(test, gb->numericConstE(s16(), 2));
        CG::Region* then = gb->basicBlockR(gb->assignS(g->outputVar(0), gb->numericConstE(s16(), 1)));
        gb->insertRegionAtEnd(inWhile ? gb->whileR(cond, then) : gb->ifR(cond, then));
        std::string before = CG::Printer::print(g);
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        EXPECT_EQ(driver()->lowerIntrinsicCall(g, test), 0);
        g->cfg()->makeCompact();
        EXPECT_EQ(recorder.texts(),
                  inWhile ? std::vector<std::string>{"the call is not the expression of a statement"} : std::vector<std::string>{});
        EXPECT_EQ(CG::Printer::print(g), before);
    }
}

// A call in a later operand of || is hoisted only when computing it first, and always, changes
// nothing: a call without effects (a floating-point rounding here) in a condition that changes
// nothing and cannot fail. Otherwise it is reported and stays.
TEST_F(CoderBaseTest, ALaterOperandOfAnOrIsHoistedOnlyWhenItsEvaluationChangesNothing)
{
    struct Case {
        const char* name;
        CG::Intrinsic id;
        bool fixedPoint;
        bool divisionFirst;  // the first operand divides
        bool hoisted;
    };
    const Case cases[] = {
        {"floating_rounding", CG::INTRINSIC_FLOOR, false, false, true},
        {"call_that_may_fail", CG::INTRINSIC_SQRT, false, false, false},
        {"fixed_point_rounding", CG::INTRINSIC_FLOOR, true, false, false},
        {"condition_that_divides", CG::INTRINSIC_FLOOR, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets the coder with the u + 1 body, so a call that stays does so because of
        // the condition it stands in and not because a body was missing.
        coders.setIntrinsicCoder(c.id, &ALG::runCoder<IncrementCoder>);
        ctx->intrinsicDefaults(c.id).generateInlinedCode = true;
        Type* ty = c.fixedPoint ? s16() : dbl();
        CG::Fcn* g = makeFcn(c.name, {ty}, {ty});
        auto gb = facade(g);
        CG::Expr* u = gb->derefE(g->inputVar(0));
        // The division goes into the first operand, which leaves the call itself identical to the
        // one that is hoisted. The outcome of the last case therefore depends on the rest of the
        // condition alone.
        CG::Expr* first = gb->greaterThanE(c.divisionFirst ? gb->divisionE(u, gb->numericConstE(ty, 2), ty) : u,
                                           gb->numericConstE(ty, 0));
        AbstractCallExpr* call = gb->getIntrinsicFcnCall(c.id, ty, ty, gb->derefE(g->inputVar(0)), nullptr);
        CG::Expr* cond = gb->logicalOrE(first, gb->greaterThanE(call, gb->numericConstE(ty, 2)));
        gb->insertRegionAtEnd(gb->ifR(cond, gb->basicBlockR(gb->assignS(g->outputVar(0), gb->numericConstE(ty, 1))),
                                      gb->basicBlockR(gb->assignS(g->outputVar(0), gb->numericConstE(ty, 0)))));
        std::string before = CG::Printer::print(g);
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        EXPECT_EQ(driver()->lowerIntrinsicCall(g, call), c.hoisted ? 1 : 0);
        g->cfg()->makeCompact();
        EXPECT_EQ(recorder.texts(), c.hoisted
                                        ? std::vector<std::string>{}
                                        : std::vector<std::string>{"the call is not the expression of a statement"});
        if (!c.hoisted) {
            EXPECT_EQ(CG::Printer::print(g), before);
            continue;
        }
        // The function takes its name from the case, and the name is part of the printed text. The
        // name of a case that is hoisted must therefore not contain "floor".
        EXPECT_EQ(CG::Printer::print(g).find("floor"), std::string::npos) << CG::Printer::print(g);
        EXPECT_EQ(verifyAll(), "");
        // u > 0 || u + 1 > 2, the test coder's body standing for the call.
        for (double v : {-3.0, 0.0, 0.5, 1.5, 4.0}) {
            EXPECT_EQ(run(g, v), (v > 0 || v + 1 > 2) ? 1.0 : 0.0) << v;
        }
    }
}

TEST_F(CoderBaseTest, ThreeOutputsWrittenThroughElementsGetTemporariesAndCopiesInOrder)
{
    Type* m = t().staticMatrixType(s16(), {3});
    CG::Fcn* f = makeFcn("f", {s16()}, {m});
    auto fb = facade(f);
    ctx->intrinsicDefaults(CG::INTRINSIC_SINCOS).generateInlinedCode = true;
    // The locals a, b and c are given to build the call and lose their role when the outputs are
    // redirected to the elements of y. They remain as declarations in the expected text.
    std::vector<Var*> outs{fb->localV(s16(), "a"), fb->localV(s16(), "b"), fb->localV(s16(), "c")};
    AbstractCallExpr* call = fb->getIntrinsicFcnCall(CG::INTRINSIC_SINCOS, {s16()}, {s16(), s16(), s16()},
                                                     {fb->derefE(f->inputVar(0))}, nullptr, nullptr, &outs);
    for (unsigned j = 0; j < 3; ++j) {
        call->setOutput(j, fb->matrixElementRefE(fb->varE(f->outputVar(0)), fb->sint32E(static_cast<int32_t>(j))));
    }
    fb->insertRegionAtEnd(fb->basicBlockR(fb->exprS(call)));
    driver()->run();
    // The body writes its three temporaries first, and the copies into the elements follow as a
    // group in output order. With u = 1 the elements become 1 + 0, 1 + 1 and 1 + 2.
    EXPECT_EQ(CG::Printer::print(f),
              "fcn f(fixpt<s,16,-4> u) -> (fixpt<s,16,-4>[3] y)\n{\n    fixpt<s,16,-4> a;\n    fixpt<s,16,-4> b;\n    fixpt<s,16,-4> c;\n"
              "    fixpt<s,16,-4> y_1;\n    fixpt<s,16,-4> y1;\n    fixpt<s,16,-4> y2;\n\n"
              "    y_1 = u + fixpt<s,16,-4>(0.0);\n    y1 = u + fixpt<s,16,-4>(1.0);\n"
              "    y2 = u + fixpt<s,16,-4>(2.0);\n"
              "    y[0] = y_1;\n    y[1] = y1;\n    y[2] = y2;\n}\n");
    EXPECT_EQ(verifyAll(), "");
    CG::Interpreter interp(ctx.get());
    EXPECT_EQ(interp.run(f, {interp.make(s16(), 1)})[0].toString(), "[1, 2, 3]");
}

TEST_F(CoderBaseTest, NewtonRaphsonNamesCarryTheIterationCount)
{
    for (uint32_t algorithm : {0u, 1u}) {
        CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
        auto fb = facade(f);
        // Both rounds pass an iteration count of 3 and differ in the algorithm alone. Only the
        // name for algorithm 1 ends in "_NR3", so the count by itself does not change a name.
        CG::AlgorithmFcnInfo info(s16(), algorithm, 3, 0);
        AbstractCallExpr* call = fb->getIntrinsicFcnCall(CG::RECIPROCAL, {s16()}, {s16()}, {fb->derefE(f->inputVar(0))},
                                                         nullptr, &info);
        CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = false;
        fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), call)));
        driver()->lowerLibraryCall(f, call);
    }
    ASSERT_EQ(utilities->numSymbols(), 2u);
    EXPECT_STREQ(utilities->symbol(0)->name(), "rt_reciprocals16En4_floor");
    EXPECT_STREQ(utilities->symbol(1)->name(), "rt_reciprocals16En4_floor_NR3");
}

TEST_F(CoderBaseTest, AScriptedCalleeGetsABodyThatCallsItsInternalFunctionAndIsQueued)
{
    // Both defaults are set before the call is built, so that its callee takes them over and goes
    // the way of the scripted functions.
    ctx->intrinsicDefaults(CG::INTRINSIC_EXP).loweredByOZT = true;
    ctx->intrinsicDefaults(CG::INTRINSIC_EXP).scriptPath = "/impl/dir/exp_impl";
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    AbstractCallExpr* call = callIn(f, CG::INTRINSIC_EXP, false);
    auto d = driver();
    // The call stays for now, hence 0: the utility function exists, but calls are redirected only
    // once its script has been compiled. The driver is kept in a variable because its coder
    // interface holds the queue.
    EXPECT_EQ(d->lowerIntrinsicCall(f, call), 0);
    EXPECT_TRUE(call->isAttached());
    ASSERT_EQ(utilities->numSymbols(), 2u);
    CG::Fcn* util = CG::Fcn::cast(utilities->findByName("rt_exps16En4_floor"));
    CG::Fcn* internal = CG::Fcn::cast(utilities->findByName("rt_exps16En4_floor_internal"));
    ASSERT_TRUE(util && internal);
    // The internal function has no graph yet. It stands in for the function the script would
    // provide, so that the utility function can already contain a call of it.
    EXPECT_EQ(internal->cfg(), nullptr);
    EXPECT_EQ(CG::Printer::print(util), "fcn rt_exps16En4_floor(fixpt<s,16,-4> u) -> (fixpt<s,16,-4> y)\n{\n"
                                        "    y = rt_exps16En4_floor_internal(u);\n}\n");
    EXPECT_EQ(d->getCoderInterface()->getReplacementFcn(call->calleeFcn()), util);
    // No implementation file exists: the compile error is reported, the utility function and
    // its placeholder go and the call stays as it was.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_EQ(d->getCoderInterface()->run(), 0u);
    EXPECT_EQ(recorder.texts().size(), 2u);
    EXPECT_EQ(utilities->numSymbols(), 0u);
    EXPECT_TRUE(call->isAttached());
    EXPECT_TRUE(d->getCoderInterface()->hasFailed(call->calleeFcn()));
    // The second attempt uses the same driver, which remembers the failure of this callee. It must
    // neither queue the callee again nor make new functions.
    EXPECT_EQ(d->lowerIntrinsicCall(f, call), 0);
    EXPECT_EQ(utilities->numSymbols(), 0u);
    EXPECT_EQ(verifyAll(), "");
}

TEST_F(CoderBaseTest, ChecksTheBaseReports)
{
    struct Case {
        const char* text;
        std::function<void()> provoke;
    };
    // Each text is the one the failing check reports: a written message in the first case, the
    // text of the condition in the other two. Rewording a condition in the base therefore means
    // changing it here too.
    std::vector<Case> cases = {
        {"ScalarMathCoder needs the mathModes",
         [&] {
             CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
             AbstractCallExpr* call = callIn(f, CG::INTRINSIC_EXP, false);
             auto d = driver();
             IncrementCoder coder(d.get(), f, call, nullptr);
         }},
        {"CG::LibraryFcn::isa(calleeFcn)",
         [&] {
             CG::Fcn* plain = makeFcn("plain", {s16()}, {s16()});
             CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
             auto fb = facade(f);
             auto* call = AbstractCallExpr::cast(fb->callE(plain, {fb->derefE(f->inputVar(0))}));
             fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), call)));
             auto d = driver();
             CG::MathModes modes;
             IncrementCoder coder(d.get(), f, call, &modes);
             coder.prepare();
         }},
        {"numOutputs == 1",
         [&] {
             CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
             auto fb = facade(f);
             // Three outputs are given on purpose to a coder whose getOutputVar expects one. The
             // call goes directly to that helper, with no lowering before it.
             std::vector<Var*> outs{fb->localV(s16()), fb->localV(s16()), fb->localV(s16())};
             AbstractCallExpr* call = fb->getIntrinsicFcnCall(CG::INTRINSIC_SINCOS, {s16()}, {s16(), s16(), s16()},
                                                              {fb->derefE(f->inputVar(0))}, nullptr, nullptr, &outs);
             fb->insertRegionAtEnd(fb->basicBlockR(fb->exprS(call)));
             auto d = driver();
             CG::MathModes modes;
             IncrementCoder coder(d.get(), f, call, &modes);
             Var* y = nullptr;
             coder.getOutputVar(y);
         }},
    };
    for (const Case& c : cases) {
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        c.provoke();
        // In the returning mode the code goes on after a failed check and may report again, so the
        // first text is the one compared. The list is checked for being empty beforehand because
        // reading its first element would otherwise be invalid.
        ASSERT_FALSE(recorder.texts().empty()) << c.text;
        EXPECT_EQ(recorder.texts()[0], c.text);
    }
}

TEST_F(CoderBaseTest, ACoderRunsOnServicesOfItsOwnWithoutADriver)
{
    CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
    AbstractCallExpr* call = callIn(f, CG::INTRINSIC_EXP, false);
    qxtest::TestServices services(module, utilities);
    // Without a driver nobody passes the modes on, so the test supplies them. Wrap and floor lead
    // to the same name that the driver gives for a call without modes of its own.
    CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    IncrementCoder coder(&services, f, call, &modes);
    EXPECT_EQ(coder.lower(), 1);
    f->cfg()->makeCompact();
    ASSERT_EQ(utilities->numSymbols(), 1u);
    EXPECT_STREQ(utilities->symbol(0)->name(), "rt_exps16En4_floor");
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(run(f, 0.75), 1.75);
}

// A function already in the utility scope under the name a call would get, but of another
// signature, is never called: the call gets a function of its own under the next free name.
TEST_F(CoderBaseTest, AFunctionOfTheNameButAnotherSignatureIsNotReused)
{
    Type* u8En4 = fix(false, 8, 4);
    // The impostor takes a double and returns 0.
    CG::Fcn* impostor = makeFcn("rt_sqrt_Uu8En4_Yu8En4_Iu16En8_floor", {dbl()}, {dbl()}, utilities);
    facade(impostor)->insertRegionAtEnd(
        facade(impostor)->basicBlockR(facade(impostor)->assignS(impostor->outputVar(0), facade(impostor)->numericConstE(dbl(), 0))));
    makeFcn("rt_sqrt_Uu8En4_Yu8En4_Iu16En8_floor_1", {integer(8)}, {integer(8)}, utilities);
    ctx->intrinsicDefaults(CG::INTRINSIC_ABS).hasTflImpl = true;
    CG::Fcn* f = callFcn("f", qxtest::Callee::intrinsic(CG::INTRINSIC_SQRT).inlined(false), {u8En4}, u8En4);
    CG::Fcn* g = callFcn("g", qxtest::Callee::intrinsic(CG::INTRINSIC_SQRT).inlined(false), {u8En4}, u8En4);
    lower();
    EXPECT_EQ(verifyAll(), "");
    ASSERT_NE(utilities->findByName("rt_sqrt_Uu8En4_Yu8En4_Iu16En8_floor_2"), nullptr);
    // The three symbols are the two placed here and one new function. The second call has to pass
    // over the two with the wrong signature and find that new function, or there would be four.
    EXPECT_EQ(utilities->numSymbols(), 3u);
    for (CG::Fcn* fcn : {f, g}) {
        EXPECT_EQ(onlyCall(fcn)->calleeFcn()->name(), std::string("rt_sqrt_Uu8En4_Yu8En4_Iu16En8_floor_2"));
        // The input 6.25 is stored as 100 sixteenths and its root 2.5 as 40, so the result is
        // exact. The impostor would have returned 0.
        EXPECT_EQ(run(fcn, 6.25), 2.5);
    }
}

// Slopes that differ past the six decimals of the type codes give one name and two functions.
TEST_F(CoderBaseTest, TypesWhoseNamesCollideGetFunctionsOfTheirOwn)
{
    Type* a = t().fixptType(false, 16, 1.0000001, -8, 0.0);
    Type* b = t().fixptType(false, 16, 1.0000002, -8, 0.0);
    ctx->intrinsicDefaults(CG::INTRINSIC_ABS).hasTflImpl = true;
    CG::Fcn* fa = callFcn("fa", qxtest::Callee::intrinsic(CG::INTRINSIC_SQRT).inlined(false), {a}, dbl());
    CG::Fcn* fb = callFcn("fb", qxtest::Callee::intrinsic(CG::INTRINSIC_SQRT).inlined(false), {b}, dbl());
    lower();
    EXPECT_EQ(verifyAll(), "");
    std::string nameA = onlyCall(fa)->calleeFcn()->name();
    std::string nameB = onlyCall(fb)->calleeFcn()->name();
    // The two functions get the same proposed name, so the second receives the suffix "_1".
    // Comparing the names this way avoids spelling out the long type codes.
    EXPECT_EQ(nameB, nameA + "_1");
    CG::Interpreter interp(ctx.get());
    for (CG::Fcn* fcn : {fa, fb}) {
        // The same stored integer, 1000, means slightly different values in the two types, near
        // 3.90625. The roots differ by about five parts in a hundred million, so a function shared
        // by both types would fail the exact comparison.
        CG::Value u = interp.makeStored(fcn->inputType(0), 1000);
        EXPECT_EQ(interp.run(fcn, {u})[0].toDouble(), std::sqrt(u.toDouble())) << fcn->name();
    }
}

// A coder without a body of its own for the call leaves it before anything is built, on the
// inline path as on the utility path.
TEST_F(CoderBaseTest, ACoderWithoutABodyOfItsOwnLeavesTheCallWithoutAReport)
{
    for (bool inlined : {true, false}) {
        CG::Fcn* f = makeFcn("f", {s16()}, {s16()});
        AbstractCallExpr* call = callIn(f, CG::INTRINSIC_ATAN, inlined);
        std::string before = CG::Printer::print(f);
        // The recorder throws here, so a report would end the lowering at once instead of letting
        // it return 0 by another way.
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_THROW);
        EXPECT_EQ(driver()->lowerIntrinsicCall(f, call), 0);
        EXPECT_TRUE(recorder.texts().empty());
        EXPECT_EQ(CG::Printer::print(f), before);
        // On the utility path a function would have shown up here if the coder had been asked for
        // its body first, since the inherited one succeeds.
        EXPECT_EQ(utilities->numSymbols(), 0u);
        CG::cg_fcn_destroy(f);
    }
}

}  // namespace
