// The normal generator step against a host model of the polar method over the minimal-standard
// generator, inline and as a utility function.
#include <algorithm>

#include "RandomFixture.hpp"

namespace {

using qxtest::NormalModel;
using qxtest::UniformModel;

class NRandTest : public qxtest::RandomTest, public ::testing::WithParamInterface<bool> {};

std::string inlineName(const ::testing::TestParamInfo<bool>& aInfo) { return aInfo.param ? "Inline" : "UtilityFcn"; }

TEST_P(NRandTest, DrawsEqualThePolarMethodAndAdvanceTheState)
{
    CG::Fcn* once = stepFcn("once", CG::NRAND, GetParam());
    lower();
    ASSERT_EQ(verifyAll(), "");
    // Only the logarithm and the square root stay, for the target library.
    std::vector<std::string> kept = remainingCallees(module);
    for (const std::string& name : remainingCallees(utilities)) {
        kept.push_back(name);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"log", "sqrt"}));
    // From state 1 and from states that are not in the generator's range.
    for (uint32_t start : {1u, 0u, 2147483647u, 123456789u}) {
        NormalModel model{UniformModel{start}};
        uint32_t state = start;
        for (int n = 0; n < 50; ++n) {
            double expected = model.next();
            std::vector<CG::Value> out = run(once, {static_cast<double>(state)});
            state = static_cast<uint32_t>(stored(out[1]));
            ASSERT_TRUE(qxtest::closeInUlps(out[0].toDouble(), expected)) << "start " << start << ", draw " << n;
            ASSERT_EQ(state, model.uniform.state) << "start " << start << ", draw " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Both, NRandTest, ::testing::Bool(), inlineName);

class NRandFromOneTest : public qxtest::RandomTest {};

TEST_F(NRandFromOneTest, FourDrawsUseTenUniformNumbers)
{
    CG::Fcn* four = stepFcn("four", CG::NRAND, false, 4);
    lower();
    ASSERT_EQ(verifyAll(), "");
    NormalModel model{UniformModel{1}};
    for (int n = 0; n < 3; ++n) {
        model.next();
    }
    std::vector<CG::Value> out = run(four, {1});
    EXPECT_TRUE(qxtest::closeInUlps(out[0].toDouble(), model.next()));
    EXPECT_EQ(stored(out[1]), 2007237709);
    std::vector<std::string> texts = comments(utilities);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Normal (Gaussian) random number generator"), texts.end());
}

}  // namespace
