// The authoring driver: its iterations, the transform it applies and where utility functions go.
#include "LoweringFixture.hpp"

#include "lowering/algorithmlowermodule.hpp"
#include "lowering/tflcoderlowering.hpp"
#include "lowering/codertable.hpp"
#include "qxir/MemPool.hpp"
#include "tfl/TargetFcnsTransform.hpp"

namespace {

// The fixture holds no state of its own. Its tests run the driver on small functions in the
// inherited module and read the results from the recorded transform applications and each
// function's compaction count.
class TflCoderLoweringTest : public lowtest::LoweringFixture {
protected:
    // The records are reached through free functions and so outlast a test object. Clearing them
    // here also covers a test that an ASSERT ends early.
    ~TflCoderLoweringTest() override { CG::lowering::clearRecordedTransformApplications(); }
};

TEST_F(TflCoderLoweringTest, AModuleWithoutCallsTakesOneIterationAndOneTransform)
{
    CG::Fcn* f = makeFcn("f");
    CG::ManagedCGPool pool(ctx.get());
    CG::lowering::TargetFcnsUsage usage;
    // Starts from an empty record, so the size checked below counts this call alone.
    CG::lowering::clearRecordedTransformApplications();
    ALG::CoderAuthoringLowering(module, pool, "authoring", true, &usage, nullptr);
    const auto& applied = CG::lowering::recordedTransformApplications();
    // Fatal on mismatch, because the lines below index applied[0].
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].scope, module);
    EXPECT_EQ(applied[0].pool, pool.pool());
    EXPECT_EQ(applied[0].name, "authoring");
    EXPECT_TRUE(applied[0].flag);
    EXPECT_EQ(applied[0].loweringMode, 0);
    EXPECT_EQ(applied[0].usage, &usage);
    // A function without calls is still compacted, once for the single iteration.
    EXPECT_EQ(f->cfg()->compactCount(), 1u);
}

TEST_F(TflCoderLoweringTest, UtilityFunctionsGoIntoTheScopeUnlessASeparateUtilityScopeIsGiven)
{
    CG::Scope* utilities = ctx->createScope("utilities");
    struct Case {
        CG::Scope* utility;
        CG::Scope* expectedUtility;
        bool shared;
    };
    // Null falls back to the module, and passing the module itself gives the same result; a
    // different scope alone turns the separate-utility flag on.
    std::vector<Case> cases = {{nullptr, module, false}, {module, module, false}, {utilities, utilities, true}};
    for (const Case& c : cases) {
        ALG::TflCoderLowering d(module, nullptr, "n", false, nullptr, c.utility);
        EXPECT_EQ(d.getUtilityScope(), c.expectedUtility);
        EXPECT_EQ(d.getUseUtilityScope(), c.shared);
        EXPECT_EQ(d.getPrefix(), nullptr);
        EXPECT_EQ(d.getLowerConfig(), 0u);
        EXPECT_TRUE(d.getLowerLibraryFcns());
        EXPECT_EQ(d.getSharedUtilities(), nullptr);
    }
}

TEST_F(TflCoderLoweringTest, EveryIterationLowersEveryFunctionThenAppliesTheTransform)
{
    ALG::CoderTable coders;
    coders.setIntrinsicCoder(CG::INTRINSIC_SQRT, &ALG::runCoder<lowtest::TestCoder>);
    CG::Fcn* f = makeFcn("f");
    CG::Fcn* g = makeFcn("g");
    appendIntrinsicCall(f, CG::INTRINSIC_SQRT);
    std::vector<std::string> events;
    lowtest::TestCoderHook::action() = [&](ALG::AlgorithmLoweringInterface*, CG::Fcn* aFcn, CG::AbstractCallExpr* aCall,
                                           const CG::MathModes&) {
        events.push_back(std::string("lower in ") + aFcn->name());
        // With the call gone, the second iteration finds nothing left to lower.
        replaceByComment(aCall, "lowered");
        return 1;
    };
    auto previous = CG::lowering::setTargetFcnsTransform([&](CG::Scope*) { events.push_back("transform"); });
    CG::lowering::clearRecordedTransformApplications();
    ALG::TflCoderLowering d(module, nullptr, "n", false, nullptr, nullptr, &coders);
    d.run();
    // The installed lambda refers to the local events, so it must not stay in place after this
    // test returns.
    CG::lowering::setTargetFcnsTransform(previous);
    // Iteration one lowers the call in f and transforms; iteration two lowers nothing, transforms
    // again and ends the run.
    EXPECT_EQ(events, (std::vector<std::string>{"lower in f", "transform", "transform"}));
    EXPECT_EQ(d.getIterationCount(), 2u);
    // g has no calls, so its two compactions show that both iterations visit every function.
    EXPECT_EQ(g->cfg()->compactCount(), 2u);
}

}  // namespace
