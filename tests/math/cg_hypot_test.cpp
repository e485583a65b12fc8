// The hypotenuse against the host's long-double hypot; its abs and isnan calls are lowered on
// the way.
#include "LoweringHarness.hpp"

#include <cmath>
#include <random>

namespace {

using qxtest::Callee;

// Builds a function around one hypot call, lowers it and runs the result in the interpreter, so
// lower() has to come before the first run. Fixed cases cover both magnitude orders and the
// non-finite operands, random samples allow a small error, and integer signatures check that the
// scaling is not done in the operand type.
class HypotTest : public qxtest::LoweringTest {
protected:
    static Callee hypotCallee() { return Callee::intrinsic(CG::INTRINSIC_HYPOT); }
};

TEST_F(HypotTest, EdgeCases)
{
    CG::Fcn* hypot = callFcn("h", hypotCallee(), {dbl(), dbl()}, dbl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    double nan = std::nan("");
    // 1e300 squared is 1e600, far past the double limit near 1.8e308, so a plain sqrt(a*a + b*b)
    // would give infinity instead of about 1.41e300.
    std::vector<qxtest::FloatCase> cases = {
        {"3, 4 through a < b", {3.0, 4.0}, 5.0},
        {"4, 3 through a > b", {4.0, 3.0}, 5.0},
        {"equal magnitudes give a sqrt(2)", {-2.0, 2.0}, 2 * std::sqrt(2.0)},
        {"a NaN operand gives NaN", {2.0, nan}, nan},
        {"an infinite operand gives infinity", {HUGE_VAL, 1.0}, HUGE_VAL},
        {"no overflow of the squares", {1e300, 1e300}, 1e300 * std::sqrt(2.0)},
    };
    for (const qxtest::FloatCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), hypot, c));
    }
}

TEST_F(HypotTest, RandomSamplesWithinTwoUlps)
{
    CG::Fcn* hypot = callFcn("h", hypotCallee(), {dbl(), dbl()}, dbl());
    lower();
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int n = 0; n < 300; ++n) {
        double a = any(random);
        double b = any(random);
        double expected = static_cast<double>(std::hypot(static_cast<long double>(a), static_cast<long double>(b)));
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), hypot, {"sample", {a, b}, expected, 2.0})) << "seed 11";
    }
}

TEST_F(HypotTest, IntegerOperandsAreScaledInDouble)
{
    // A ratio of integers would truncate: hypot(3, 4) is 5, not 4.
    CG::Type* s16 = integer(16, true);
    CG::Fcn* hypot = callFcn("hi", hypotCallee().inlined(false), {s16, s16}, s16);
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runDouble(hypot, {3, 4}), 5.0);
    // 5 / 12 truncated to 0 would give 12 here, and the negative operand shows that magnitudes are
    // used.
    EXPECT_EQ(runDouble(hypot, {-5, 12}), 13.0);
}

}  // namespace
