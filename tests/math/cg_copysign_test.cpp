// Copysign: |u1| with the sign of u2 by the comparison u2 < 0, so that -0 and NaN give the
// positive magnitude; operands of other types meet in the floating operation type.
#include "LoweringHarness.hpp"

#include <cmath>

namespace {

using CG::Type;
using qxtest::Callee;

class CopysignTest : public qxtest::LoweringTest {
protected:
    static Callee copysignCallee() { return Callee::intrinsic(CG::INTRINSIC_COPYSIGN); }

    // The edge cases, with abs lowered (where |-0| is -0) or kept for the target's fabs.
    void checkEdgeCases(bool aKeepAbs)
    {
        if (aKeepAbs) {
            keepForTarget({CG::INTRINSIC_ABS});
        }
        CG::Fcn* f = callFcn("f", copysignCallee().inlined(!aKeepAbs), {dbl(), dbl()}, dbl());
        lower();
        ASSERT_EQ(verifyAll(), "");
        EXPECT_EQ(remainingCallees(module).size() + remainingCallees(utilities).size(), aKeepAbs ? 2u : 0u);
        struct Case {
            const char* name;
            double u1;
            double u2;
            double lowered;
            double kept;
        };
        double nan = std::nan("");
        double inf = HUGE_VAL;
        // u2 < 0 decides: -0 and NaN are not below zero.
        const Case cases[] = {{"3, -0", 3.0, -0.0, 3.0, 3.0},        {"-3, -2", -3.0, -2.0, -3.0, -3.0},
                              {"3, -2", 3.0, -2.0, -3.0, -3.0},       {"-3, 2", -3.0, 2.0, 3.0, 3.0},
                              {"-3, NaN", -3.0, nan, 3.0, 3.0},       {"0, -1", 0.0, -1.0, -0.0, -0.0},
                              {"-0, 1", -0.0, 1.0, -0.0, 0.0},        {"inf, -inf", inf, -inf, -inf, -inf},
                              {"NaN, -1", nan, -1.0, nan, nan},       {"-denormal, 1", -4.9e-324, 1.0, 4.9e-324, 4.9e-324}};
        for (const Case& c : cases) {
            EXPECT_TRUE(qxtest::checkFloatCase(interp(), f, {c.name, {c.u1, c.u2}, aKeepAbs ? c.kept : c.lowered}));
        }
    }
};

TEST_F(CopysignTest, EdgeCasesWithAbsLowered) { checkEdgeCases(false); }

TEST_F(CopysignTest, EdgeCasesWithAbsKept) { checkEdgeCases(true); }

TEST_F(CopysignTest, OperandsOfOtherTypesMeetInFloatingPoint)
{
    // single and double: double; fixed point and double: double, cast into the fixed-point y.
    CG::Fcn* mixed = callFcn("mixed", copysignCallee(), {sgl(), dbl()}, sgl());
    CG::Fcn* fixpt = callFcn("fixpt", copysignCallee(), {fix(true, 16, 4), dbl()}, fix(true, 16, 4));
    CG::Fcn* integers = callFcn("integers", copysignCallee(), {integer(8), sgl()}, integer(16));
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), mixed, {"0.1f, -1", {0.1, -1.0}, -double(0.1f)}));
    EXPECT_EQ(runDouble(fixpt, {2.5, -1e-300}), -2.5);
    EXPECT_EQ(runDouble(fixpt, {-2.5, 3.0}), 2.5);
    EXPECT_EQ(runDouble(integers, {-128, 1.0}), 128);
    EXPECT_EQ(runDouble(integers, {127, -0.5}), -127);
}

}  // namespace
