// The signed square root: the root of |u| with the sign of u.
#include "LoweringHarness.hpp"

#include <cmath>

namespace {

// The abs and square-root calls of the body are lowered too.
class SignedSqrtTest : public qxtest::LoweringTest {};

TEST_F(SignedSqrtTest, TheRootCarriesTheSignOfTheInput)
{
    CG::Fcn* f = callFcn("s", qxtest::Callee::algorithm(CG::SIGNEDSQRT), {dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<qxtest::FloatCase> cases = {
        {"-9", {-9.0}, -3.0}, {"9", {9.0}, 3.0}, {"-2", {-2.0}, -std::sqrt(2.0)},
        {"+0", {0.0}, 0.0},
        {"-0 is not below zero: the square root's +0", {-0.0}, 0.0},
    };
    for (const qxtest::FloatCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, c));
    }
}

TEST_F(SignedSqrtTest, AFixedPointInputIsRootedInDouble)
{
    CG::Type* s16 = fix(true, 16, 8);
    CG::Fcn* f = callFcn("s", qxtest::Callee::algorithm(CG::SIGNEDSQRT).inlined(false), {s16}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(f, {-6.25}), -2.5);
    EXPECT_EQ(runDouble(f, {2.25}), 1.5);
}

}  // namespace
