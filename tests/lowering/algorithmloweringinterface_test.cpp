// The lowering driver: the order it lowers calls in, its fixpoint, what it hands to coders, the
// coder factories and the implementation caches.
#include "LoweringFixture.hpp"

#include "qxir/MemPool.hpp"
#include "qxir/Region.hpp"

namespace {

using ALG::AlgorithmLoweringInterface;
using CG::AbstractCallExpr;

// Checks the driver by planting calls in small functions, running a driver over them and looking
// at what reached the coders and what became of the graph. One test coder stands behind each
// registered callee, and what it does with a call is the action a test stores in TestCoderHook
// before the run. The names of the calls handed on collect in a member that the actions share with
// the test body. Iteration and compaction counts then show how often the driver went round.
class DriverTest : public lowtest::LoweringFixture {
protected:
    DriverTest()
    {
        // All four callees get the same coder, so a test changes the lowering through the hook and
        // leaves the table alone.
        coders.setIntrinsicCoder(CG::INTRINSIC_SQRT, &ALG::runCoder<lowtest::TestCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_EXP, &ALG::runCoder<lowtest::TestCoder>);
        coders.setIntrinsicCoder(CG::INTRINSIC_LOG, &ALG::runCoder<lowtest::TestCoder>);
        coders.setLibraryCoder(CG::RECIPROCAL, &ALG::runCoder<lowtest::TestCoder>);
    }

    // The module serves as utility scope too, and the driver works with the fixture's own coder
    // table, passed by address.
    std::unique_ptr<AlgorithmLoweringInterface> driver(bool aLowerLibraryFcns = true)
    {
        return std::unique_ptr<AlgorithmLoweringInterface>(
            new AlgorithmLoweringInterface(module, module, "p_", 0, true, aLowerLibraryFcns, nullptr, &coders));
    }

    // The names of the callees handed to coders, in order.
    std::vector<std::string> handed;
    // Stores an action that logs each call and then takes it out of the graph. It returns 1
    // because it changed the function; actions that leave the call in place return 0.
    void recordAndReplace()
    {
        lowtest::TestCoderHook::action() = [this](AlgorithmLoweringInterface*, CG::Fcn*, AbstractCallExpr* aCall,
                                                  const CG::MathModes&) {
            // The name is read first, as the callee is reached through the call that the next step
            // replaces.
            handed.push_back(aCall->calleeFcn()->name());
            replaceByComment(aCall, "lowered");
            return 1;
        };
    }

    ALG::CoderTable coders;
};

// The sqrt call is appended before exp, yet exp is handed on first: the calls found in one
// function are taken from the back. The functions themselves are visited in the order they were
// made, so log of g comes last.
TEST_F(DriverTest, CallsAreLoweredLastFoundFirstAndEveryFunctionInEveryIteration)
{
    CG::Fcn* f = makeFcn("f");
    appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
    appendIntrinsicCall(f, CG::INTRINSIC_EXP);
    CG::Fcn* g = makeFcn("g");
    appendIntrinsicCall(g, CG::INTRINSIC_LOG);
    recordAndReplace();
    auto d = driver();
    d->run();
    EXPECT_EQ(handed, (std::vector<std::string>{"exp", "sqrt", "log"}));
    // One iteration lowered both functions, the next found nothing.
    EXPECT_EQ(d->getIterationCount(), 2u);
    // Each function is compacted once per iteration, also in the second one, which has nothing
    // left to lower.
    EXPECT_EQ(f->cfg()->compactCount(), 2u);
    EXPECT_EQ(g->cfg()->compactCount(), 2u);
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(module)), "");
}

// The last iteration is the one that changes nothing, so the count is one more than the number of
// iterations that lowered something. For the chain, the first lowers sqrt, the second exp, and the
// third finds no call.
TEST_F(DriverTest, IterationsToTheFixpoint)
{
    struct Case {
        const char* name;
        bool withCall;
        bool chain;  // lowering sqrt makes a call of exp, lowered in the next iteration
        unsigned iterations;
    };
    std::vector<Case> cases = {{"empty module", false, false, 1}, {"one call", true, false, 2}, {"a chain of two", true, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scope for each case keeps the functions of earlier cases out of the run.
        CG::Scope* scope = ctx->createScope(c.name);
        CG::Fcn* f = makeFcn("f", scope);
        if (c.withCall) {
            appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
        }
        lowtest::TestCoderHook::action() = [&](AlgorithmLoweringInterface*, CG::Fcn* aFcn, AbstractCallExpr* aCall,
                                               const CG::MathModes&) {
            // This is decided before the replacement, while the callee can still be read from the
            // call.
            bool makeExp = c.chain && CG::IntrinsicFcn::cast(aCall->calleeFcn())->intrinsic() == CG::INTRINSIC_SQRT;
            replaceByComment(aCall, "lowered");
            if (makeExp) {
                // The new call waits for the next iteration. Were it picked up in the running one,
                // the chain would settle after 2 iterations and not 3.
                appendIntrinsicCall(aFcn, CG::INTRINSIC_EXP);
            }
            return 1;
        };
        AlgorithmLoweringInterface d(scope, scope, nullptr, 0, true, true, nullptr, &coders);
        d.run();
        EXPECT_EQ(d.getIterationCount(), c.iterations);
        EXPECT_EQ(f->cfg()->compactCount(), c.iterations);
    }
}

// Two reasons keep a call from the coders: a library callee while library lowering is off, and a
// callee that already realises an intrinsic. With nothing handed on, the run ends after its first
// iteration.
TEST_F(DriverTest, LibraryCallsWithLibraryLoweringOffAndRealisedIntrinsicsAreNeverHandedOn)
{
    CG::Fcn* f = makeFcn("f");
    appendLibraryCall(f, CG::RECIPROCAL);
    // A realised sqrt in the module, and a call of it.
    CG::IntrinsicFcn* ideal = CG::IntrinsicFcn::cast(appendIntrinsicCall(makeFcn("h"), CG::INTRINSIC_SQRT)->calleeFcn());
    CG::Fcn* realised = CG::FcnBuilder(module, "sqrt_impl", ctx->pool()).addInput("u", dbl()).addOutput("y", dbl())
                            .setRealizes(ideal).create();
    {
        auto fb = facade(f);
        fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), fb->callE(realised, {fb->derefE(f->inputVar(0))}))));
    }
    // h must go before the run, or its call of the ideal sqrt would be handed to the coder.
    CG::cg_fcn_destroy(module->findByName("h") ? CG::Fcn::cast(module->findByName("h")) : nullptr);
    recordAndReplace();
    auto d = driver(false);
    d->run();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(d->getIterationCount(), 1u);
    EXPECT_EQ(f->cfg()->compactCount(), 1u);
    // The second driver lowers library calls. It hands on the reciprocal alone, so the call of
    // sqrt_impl is passed over whatever the switch says.
    auto withLibrary = driver(true);
    withLibrary->run();
    EXPECT_EQ(handed, std::vector<std::string>{"reciprocal"});
}

// The exp call is handed on first, and its lowering removes the sqrt call that is still waiting
// its turn. The driver must notice that the waiting call is detached, or the coder would get a
// call that is no longer in the function.
TEST_F(DriverTest, ACallTakenOutOfTheGraphByAnEarlierLoweringIsSkipped)
{
    CG::Fcn* f = makeFcn("f");
    AbstractCallExpr* first = appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
    appendIntrinsicCall(f, CG::INTRINSIC_EXP);
    lowtest::TestCoderHook::action() = [&](AlgorithmLoweringInterface*, CG::Fcn*, AbstractCallExpr* aCall,
                                           const CG::MathModes&) {
        handed.push_back(aCall->calleeFcn()->name());
        replaceByComment(aCall, "lowered");
        if (aCall != first && first->isAttached()) {
            replaceByComment(first, "lowered with its neighbour");
        }
        return 1;
    };
    driver()->run();
    EXPECT_EQ(handed, std::vector<std::string>{"exp"});
}

// The modes a coder sees are put together from two places. Overflow and rounding come from the
// callee, here saturate and convergent, and the two switches from the call, here true and false.
// The call's own wrap and floor must not show up.
TEST_F(DriverTest, TheCoderGetsTheCalleesModesAndTheCallsBreakSwitches)
{
    CG::Fcn* f = makeFcn("f");
    CG::MathModes callModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, true, false);
    AbstractCallExpr* call = appendIntrinsicCall(f, CG::INTRINSIC_SQRT, &callModes);
    CG::CalleeFcn::cast(call->calleeFcn())->setMathModes(CG::MathModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_CONVERGENT));
    CG::MathModes seen;
    lowtest::TestCoderHook::action() = [&](AlgorithmLoweringInterface*, CG::Fcn*, AbstractCallExpr*, const CG::MathModes& aModes) {
        seen = aModes;
        return 0;
    };
    driver()->run();
    EXPECT_EQ(seen, CG::MathModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_CONVERGENT, true, false));
}

// Each lowering leaves a new sqrt call behind, so there is work in every iteration. The cap ends
// the run with a single report, and the recorder returns from it so that the count can still be
// read.
TEST_F(DriverTest, ALoweringThatNeverSettlesStopsAtTheFixpointCap)
{
    CG::Fcn* f = makeFcn("f");
    appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
    lowtest::TestCoderHook::action() = [&](AlgorithmLoweringInterface*, CG::Fcn* aFcn, AbstractCallExpr* aCall,
                                           const CG::MathModes&) {
        replaceByComment(aCall, "again");
        appendIntrinsicCall(aFcn, CG::INTRINSIC_SQRT);
        return 1;
    };
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    auto d = driver();
    d->run();
    EXPECT_EQ(d->getIterationCount(), AlgorithmLoweringInterface::MAX_ITERATIONS);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"lowering did not reach a fixpoint"});
}

// Calls the two factories directly, without a run. A result of 0 means nothing was lowered, and
// the call must still be attached. Of these identities only 46 is reported; the others are passed
// over silently.
TEST_F(DriverTest, FactoriesLeaveIdentitiesWithoutCoderUnchanged)
{
    struct Case {
        bool intrinsic;
        int identity;
        const char* report;  // empty: none
    };
    std::vector<Case> cases = {{true, 44, ""}, {true, 45, ""}, {true, 46, "aFcn2Lower != 0"}, {false, 10, ""},
                               {false, 87, ""}, {false, CG::LOOKUPND, ""}};
    lowtest::TestCoderHook::action() = [&](AlgorithmLoweringInterface*, CG::Fcn*, AbstractCallExpr*, const CG::MathModes&) {
        ADD_FAILURE() << "a coder ran";
        return 1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        CG::Fcn* f = makeFcn("f");
        AbstractCallExpr* call = c.intrinsic ? appendIntrinsicCall(f, static_cast<CG::Intrinsic>(c.identity))
                                             : appendLibraryCall(f, static_cast<CG::AlgorithmIntrinsic>(c.identity));
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        auto d = driver();
        EXPECT_EQ(c.intrinsic ? d->lowerIntrinsicCall(f, call) : d->lowerLibraryCall(f, call), 0);
        EXPECT_EQ(recorder.texts().size(), std::string(c.report).empty() ? 0u : 1u);
        // The first text is read only if there is one, as the size check above does not stop the
        // test.
        if (!std::string(c.report).empty() && !recorder.texts().empty()) {
            EXPECT_EQ(recorder.texts()[0], c.report);
        }
        EXPECT_TRUE(call->isAttached());
        // The cases share one module, so each removes its f before the next makes another.
        CG::cg_fcn_destroy(f);
    }
}

TEST_F(DriverTest, AFailedCoderAllocationIsReportedAndLeavesTheCallUnchanged)
{
    CG::Fcn* f = makeFcn("f");
    AbstractCallExpr* call = appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
    recordAndReplace();
    auto d = driver();
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    // Armed only now, so that the first allocation counted is one made by lowerIntrinsicCall and
    // not by the set-up.
    CG::mempoolFailNthAllocation(1);
    EXPECT_EQ(d->lowerIntrinsicCall(f, call), 0);
    // Zero turns the failures off again before the checks.
    CG::mempoolFailNthAllocation(0);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"out of memory"});
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(call->isAttached());
}

// Seeding records each realised intrinsic under the ideal it realises, so a second one for the
// same ideal replaces the first. A null scope adds nothing and leaves the recorded entries as they
// are.
TEST_F(DriverTest, SeedingKeepsTheLaterOfTwoRealisedIntrinsicsOfOneIdeal)
{
    CG::IntrinsicFcn* ideal = CG::IntrinsicFcn::cast(appendIntrinsicCall(makeFcn("f"), CG::INTRINSIC_SQRT)->calleeFcn());
    auto realise = [&](const char* aName) {
        return CG::IntrinsicFcn::cast(CG::FcnBuilder(module, aName, ctx->pool()).addInput("u", dbl()).addOutput("y", dbl())
                                          .setRealizes(ideal).create());
    };
    realise("sqrt_a");
    CG::IntrinsicFcn* later = realise("sqrt_b");
    auto d = driver();
    d->seedConcreteIntrinsics(module);
    EXPECT_EQ(d->getConcreteIntrinsic(ideal), later);
    d->seedConcreteIntrinsics(nullptr);
    EXPECT_EQ(d->getConcreteIntrinsic(ideal), later);
}

// Recording the same implementation twice is accepted without a report; only a different one for
// the same callee is refused.
TEST_F(DriverTest, ASecondDifferentImplementationOfALibraryFunctionIsReported)
{
    CG::LibraryFcn* callee = CG::LibraryFcn::cast(appendLibraryCall(makeFcn("f"), CG::RECIPROCAL)->calleeFcn());
    CG::Fcn* one = makeFcn("one");
    CG::Fcn* two = makeFcn("two");
    auto d = driver();
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    d->setLibraryFcnImpl(callee, one);
    d->setLibraryFcnImpl(callee, one);
    EXPECT_TRUE(recorder.texts().empty());
    d->setLibraryFcnImpl(callee, two);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"An implementation for this library function is already present"});
    // The one recorded first stays: the calls already lowered use it.
    EXPECT_EQ(d->getLibraryFcnImpl(callee), one);
}

// The checker can be seen only from inside a coder, so the action notes it during the run. Before
// and after the run the driver must give null.
TEST_F(DriverTest, TheTypeCheckerIsSetOnlyWhileAFunctionIsLowered)
{
    CG::Fcn* f = makeFcn("f");
    appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
    bool sawChecker = false;
    lowtest::TestCoderHook::action() = [&](AlgorithmLoweringInterface* aLowering, CG::Fcn*, AbstractCallExpr*,
                                           const CG::MathModes&) {
        sawChecker = aLowering->getTypeChecker() != nullptr;
        return 0;
    };
    auto d = driver();
    EXPECT_EQ(d->getTypeChecker(), nullptr);
    d->run();
    EXPECT_TRUE(sawChecker);
    EXPECT_EQ(d->getTypeChecker(), nullptr);
}

TEST_F(DriverTest, TheDriversPoolIsEmptyAfterARun)
{
    CG::Fcn* f = makeFcn("f");
    appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
    appendIntrinsicCall(f, CG::INTRINSIC_EXP);
    recordAndReplace();
    auto d = driver();
    // Taken after construction, so that only memory left behind by the run itself makes a
    // difference.
    size_t before = mempool_live_bytes(d->getPool());
    d->run();
    EXPECT_EQ(mempool_live_bytes(d->getPool()), before);
}

}  // namespace
