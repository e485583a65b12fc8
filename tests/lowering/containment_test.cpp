// Failures while a module is lowered: every allocation failing in turn, in both modes of the
// assertion handler, exceptions from below the entry points, and what the entry points let out.
#include <complex>
#include <memory>
#include <string>

#include "LoweringHarness.hpp"
#include "lowering/algorithmlowermodule.hpp"
#include "lowering/loweringsteps.hpp"
#include "qxir/Assert.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/QXIR_Exception.hpp"

namespace {

using qxtest::Callee;

// A module with calls that make utility functions, inline bodies that call further intrinsics,
// and a complex root whose utility function holds calls of its own.
struct SmallModule {
    // Builds the four functions in the test's current module. The target implementations are set
    // first, so that calls of these three intrinsics stay as calls after the lowering.
    explicit SmallModule(qxtest::LoweringTest& aTest) : test(aTest)
    {
        CG_Ctx* ctx = aTest.ctx.get();
        for (CG::Intrinsic kept : {CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN, CG::INTRINSIC_GET_NAN}) {
            ctx->intrinsicDefaults(kept).hasTflImpl = true;
        }
        // Unsigned, 8 bits, 4 of them for the fraction: 2.25 is stored as 36 and its root 1.5 as
        // 24, both without rounding.
        CG::Type* u8En4 = aTest.fix(false, 8, 4);
        CG::Type* cd = aTest.t().complexType(aTest.dbl());
        fixedRoot = aTest.callFcn("fixedRoot", Callee::intrinsic(CG::INTRINSIC_SQRT).inlined(false), {u8En4}, u8En4);
        hypot = aTest.callFcn("hypot", Callee::intrinsic(CG::INTRINSIC_HYPOT), {aTest.dbl(), aTest.dbl()}, aTest.dbl());
        complexRoot = aTest.callFcn("complexRoot", Callee::intrinsic(CG::INTRINSIC_SQRT).inlined(false), {cd}, cd);
        signedRoot = aTest.callFcn("signedRoot", Callee::algorithm(CG::SIGNEDSQRT), {aTest.dbl()}, aTest.dbl());
    }

    // The values the lowered functions must give.
    void expectRightValues()
    {
        CG::Interpreter interp(test.ctx.get());
        EXPECT_EQ(interp.run(fixedRoot, {interp.make(fixedRoot->inputType(0), 2.25)})[0].toDouble(), 1.5);
        EXPECT_EQ(interp.run(hypot, {interp.make(test.dbl(), 3), interp.make(test.dbl(), 4)})[0].toDouble(), 5.0);
        CG::Value z = interp.run(complexRoot, {interp.makeComplex(complexRoot->inputType(0), 3, 4)})[0];
        EXPECT_EQ(std::complex<double>(z.re().toDouble(), z.im().toDouble()), std::complex<double>(2, 1));
        EXPECT_EQ(interp.run(signedRoot, {interp.make(test.dbl(), -9)})[0].toDouble(), -3.0);
    }

    // The context is read through this reference at each use, so the test object must outlive the
    // module.
    qxtest::LoweringTest& test;
    // The functions live in the context they were made in, so these pointers must not be used once
    // freshModule has replaced it.
    CG::Fcn* fixedRoot;
    CG::Fcn* hypot;
    CG::Fcn* complexRoot;
    CG::Fcn* signedRoot;
};

class ContainmentTest : public qxtest::LoweringTest {
protected:
    // Turns injected failures off however the test ended, so that clean-up and later tests can
    // allocate.
    ~ContainmentTest() override { CG::mempoolFailNthAllocation(0); }

    // A fresh module in a fresh context.
    std::unique_ptr<SmallModule> freshModule()
    {
        // The old scopes go with the old context, so both scope pointers are set anew before
        // anything is built.
        ctx.reset(new CG_Ctx());
        module = ctx->createScope("module");
        utilities = ctx->createScope("utilities");
        return std::unique_ptr<SmallModule>(new SmallModule(*this));
    }
};

// Fails allocation 1, then 2 and so on, each time in a fresh module, until a lowering finishes
// before its failing allocation is reached. After each failure the half-lowered module must
// verify, and a second lowering must bring it to the right results.
TEST_F(ContainmentTest, EveryAllocationFailingInTurnLeavesASoundModule)
{
    for (auto mode : {CG::AssertionRecorder::RECORD_AND_THROW, CG::AssertionRecorder::RECORD_AND_RETURN}) {
        bool reached = true;
        // The upper bound in the loop keeps the test finite if the failure is reached every time.
        long n = 1;
        for (; reached && n < 100000; ++n) {
            std::unique_ptr<SmallModule> small = freshModule();
            {
                CG::AssertionRecorder recorder(mode);
                // Armed after the module is built, so that only allocations of the lowering count.
                CG::mempoolFailNthAllocation(n);
                try {
                    lower();
                } catch (const CG::AssertionFailure&) {
                    // With a handler that returns, the failure has to come back through normal
                    // control flow; an assertion exception is expected only in the throwing mode.
                    EXPECT_EQ(mode, CG::AssertionRecorder::RECORD_AND_THROW);
                }
                // Still pending means that the lowering made fewer than n allocations. This is
                // asked before the failures are turned off, as that ends the pending one too.
                reached = !CG::mempoolFailurePending();
                CG::mempoolFailNthAllocation(0);
                if (reached) {
                    ASSERT_FALSE(recorder.texts().empty()) << "allocation " << n;
                    // Only the first report is fixed, since the failed allocation may lead to
                    // further ones.
                    EXPECT_EQ(recorder.texts()[0], "out of memory") << "allocation " << n;
                } else {
                    // The last round is a lowering without any failure and must report nothing.
                    EXPECT_TRUE(recorder.texts().empty()) << "allocation " << n;
                }
            }
            ASSERT_EQ(verifyAll(), "") << "allocation " << n << (mode ? " (returning)" : " (throwing)");
            // Lowering again without failures finishes the job.
            lower();
            ASSERT_EQ(verifyAll(), "") << "allocation " << n;
            // After the second lowering only these four callees may be left; another name means
            // that a call was lost to the failure.
            for (const std::string& callee : remainingCallees(module)) {
                EXPECT_TRUE(callee == "abs" || callee == "isinf" || callee == "isnan" || callee == "copysign")
                    << callee << " left after allocation " << n;
            }
            small->expectRightValues();
            // One broken round is enough to look at; going on would repeat much the same messages
            // for each later n.
            if (HasFatalFailure() || HasNonfatalFailure()) {
                return;
            }
        }
        // With k allocations, round k + 1 is the first not to fail, and the loop then leaves n at
        // k + 2. More than 20 therefore needs at least 19 allocations.
        EXPECT_GT(n, 20) << "the lowering allocates little: the test covers little";
    }
}

// Steps of a pass that do nothing, beside a driver step that fails.
void noTranslate(CG::Scope*, uint32_t) {}
void noFacade(CG::Scope*, CG::Scope*, const char*, bool, bool, bool, bool, SCM::SharedUtilityInterface*) {}

// The driver step throws in each case, and the entry point either turns the exception into a
// report or lets it pass. The lambdas capture nothing, so they convert to the plain function
// pointers of the step table.
TEST_F(ContainmentTest, TheEntryPointsLetOutOnlyTheHandlersExceptionsAndTheIRs)
{
    struct Case {
        const char* name;
        void (*driver)(CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*);
        const char* report;  // null: the exception passes
    };
    std::vector<Case> cases = {
        {"a failed allocation is reported",
         [](CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*) {
             throw std::bad_alloc();
         },
         "out of memory"},
        {"another exception is reported with its text",
         [](CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*) {
             throw std::length_error("vector too long");
         },
         "lowering stopped by an exception: vector too long"},
        {"an exception of no standard type is reported",
         [](CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*) { throw 42; },
         "lowering stopped by an exception"},
        {"the IR's exception passes",
         [](CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*) {
             CG::QXIR_Exception::throwBasic("Fail-fast: Map modified for MapIterator");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ALG::LoweringSteps steps{&noTranslate, &noFacade, c.driver};
        CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
        auto run = [&] {
            ALG::algorithmLowerModuleWith(steps, module, utilities, nullptr, false, true, true, false, true, nullptr);
        };
        if (c.report == nullptr) {
            EXPECT_THROW(run(), CG::QXIR_Exception);
            EXPECT_TRUE(recorder.texts().empty());
        } else {
            EXPECT_NO_THROW(run());
            // Exactly one report, though a full run has several passes: the exception ends the
            // whole run, not just the pass it came from.
            EXPECT_EQ(recorder.texts(), std::vector<std::string>{c.report});
        }
    }
    // A report that throws passes as the handler threw it, whatever its type.
    ALG::LoweringSteps reporting{&noTranslate, &noFacade,
                                 [](CG::Scope*, CG::Scope*, const char*, uint32_t, bool, bool, SCM::SharedUtilityInterface*) {
                                     client_assertion_failed("here.cpp", 1, "a check");
                                 }};
    // Here the handler itself throws from inside the step. Its exception must not be caught and
    // reported as one that stopped the lowering.
    CG::AssertionRecorder throwing(CG::AssertionRecorder::RECORD_AND_THROW);
    EXPECT_THROW(ALG::algorithmLowerModuleWith(reporting, module, utilities, nullptr, false, true, true, false, true, nullptr),
                 CG::AssertionFailure);
}

// The square root is not inlined, so it needs a utility function, and the given scope can't take
// it. The facade step and the driver each report this and fall back to the module, so the foreign
// scope stays empty and the root of 2.25 is still 1.5.
TEST_F(ContainmentTest, AUtilityScopeOfAnotherContextIsReportedAndTheModuleScopeUsed)
{
    CG_Ctx other;
    CG::Scope* foreign = other.createScope("foreign");
    ctx->intrinsicDefaults(CG::INTRINSIC_ABS).hasTflImpl = true;
    CG::Fcn* f = callFcn("f", Callee::intrinsic(CG::INTRINSIC_SQRT).inlined(false), {fix(false, 8, 4)}, fix(false, 8, 4));
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    qxtest::lowerModule(module, foreign, qxtest::EntryFlags());
    ASSERT_FALSE(recorder.texts().empty());
    EXPECT_EQ(recorder.texts()[0], "the facade pass: the utility scope belongs to another context than the module");
    EXPECT_EQ(recorder.texts()[1], "the lowering driver: the utility scope belongs to another context than the module");
    EXPECT_EQ(foreign->numSymbols(), 0u);
    EXPECT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(f, {2.25}), 1.5);
}

}  // namespace
