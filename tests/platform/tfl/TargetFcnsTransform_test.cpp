// The target-function transform records each application and runs the installed transform.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qxir/CG_Ctx.hpp"
#include "tfl/TargetFcnsTransform.hpp"

namespace {

using namespace CG::lowering;

// Applies the transform to two scopes, one with full arguments and one mostly with nulls, and
// compares the recorded applications with what was passed. The installed transform and the record
// are global state, so the test keeps the previous transform, clears the record before and after
// its work, and puts the previous transform back at the end.
TEST(TargetFcnsTransformTest, ApplicationsAreRecordedInOrderAndRunTheInstalledTransform)
{
    std::unique_ptr<CG_Ctx> ctx(new CG_Ctx());
    CG::Scope* first = ctx->createScope("first");
    CG::Scope* second = ctx->createScope("second");
    TargetFcnsUsage usage;
    std::vector<CG::Scope*> transformed;
    auto previous = setTargetFcnsTransform([&](CG::Scope* aScope) {
        transformed.push_back(aScope);
        // Writes to the captured usage, not to an argument, so it collects 2 entries although the
        // second application passes a null usage.
        usage.used.push_back("done");
    });
    clearRecordedTransformApplications();

    cg_transform_target_fcns(first, ctx->pool(), "lib", true, 2, &usage);
    cg_transform_target_fcns(second, nullptr, nullptr, false, 0, nullptr);

    const std::vector<TransformApplication>& log = recordedTransformApplications();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].scope, first);
    EXPECT_EQ(log[0].pool, ctx->pool());
    EXPECT_EQ(log[0].name, "lib");
    EXPECT_TRUE(log[0].nameGiven);
    EXPECT_TRUE(log[0].flag);
    EXPECT_EQ(log[0].loweringMode, 2);
    EXPECT_EQ(log[0].usage, &usage);
    EXPECT_EQ(log[1].scope, second);
    EXPECT_EQ(log[1].name, "");
    // A null name is stored as an empty string, and this flag tells it from an empty name that was
    // really passed.
    EXPECT_FALSE(log[1].nameGiven);
    EXPECT_FALSE(log[1].flag);
    EXPECT_EQ(log[1].usage, nullptr);
    EXPECT_EQ(transformed, (std::vector<CG::Scope*>{first, second}));
    EXPECT_EQ(usage.used.size(), 2u);

    // Without a transform the application is still recorded.
    setTargetFcnsTransform(nullptr);
    cg_transform_target_fcns(first, nullptr, "x", false, 1, nullptr);
    EXPECT_EQ(recordedTransformApplications().size(), 3u);
    // Still 2: the third application reached the record but had no transform to run.
    EXPECT_EQ(transformed.size(), 2u);

    clearRecordedTransformApplications();
    EXPECT_TRUE(recordedTransformApplications().empty());
    setTargetFcnsTransform(previous);
}

}  // namespace
