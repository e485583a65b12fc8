// Copysign: |u1| with the sign of u2 by the comparison u2 < 0, so that -0 and NaN give the
// positive magnitude; operands of other types meet in the floating operation type, among them
// every stored value of 8-bit fixed-point formats with slopes and biases against exact
// rational arithmetic.
#include "LoweringHarness.hpp"

#include <cmath>
#include <string>

#include "CoderCases.hpp"

namespace {

using CG::Type;
using qxtest::Callee;
using qxtest::EightBitCase;

class CopysignTest : public qxtest::LoweringTest {
protected:
    static Callee copysignCallee() { return Callee::intrinsic(CG::INTRINSIC_COPYSIGN); }

    // The edge cases, with abs lowered (where |-0| is -0) or kept for the target's fabs.
    void checkEdgeCases(bool aKeepAbs)
    {
        if (aKeepAbs) {
            keepForTargetLibrary({CG::INTRINSIC_ABS});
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
        const Case cases[] = {{"3, -0", 3.0, -0.0, 3.0, 3.0},   {"-3, -2", -3.0, -2.0, -3.0, -3.0},
                              {"3, -2", 3.0, -2.0, -3.0, -3.0}, {"-3, 2", -3.0, 2.0, 3.0, 3.0},
                              {"-3, NaN", -3.0, nan, 3.0, 3.0}, {"0, -1", 0.0, -1.0, -0.0, -0.0},
                              {"-0, 1", -0.0, 1.0, -0.0, 0.0},  {"inf, -inf", inf, -inf, -inf, -inf},
                              {"NaN, -1", nan, -1.0, nan, nan}, {"-denormal, 1", -4.9e-324, 1.0, 4.9e-324, 4.9e-324}};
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

// Every input u1 of the calls of an 8-bit case with the sign of a double u2 of -1, -0 and 2 (in
// turn in the quick instance); and every input of the case's formats as u2, giving its sign to
// u1 = 3.
class CopysignFixptTest : public CopysignTest, public ::testing::WithParamInterface<EightBitCase> {};

TEST_P(CopysignFixptTest, EqualsTheExactMagnitudeWithTheSignOfU2)
{
    const EightBitCase& c = GetParam();
    struct Built {
        CG::Fcn* fcn;
        qxtest::EightBitCall call;
    };
    std::vector<Built> built;
    for (const qxtest::EightBitCall& call : qxtest::eightBitCalls(c)) {
        std::string name = "f" + std::to_string(built.size());
        Callee callee = copysignCallee().inlined(built.size() % 2 == 0).withModes(call.modes.first, call.modes.second);
        built.push_back({callFcn(name.c_str(), callee, {qxtest::fixptTypeOf(*this, call.u), dbl()},
                                 qxtest::fixptTypeOf(*this, call.y)),
                         call});
    }
    std::vector<std::pair<CG::Fcn*, FxpRef::Format>> signs;
    for (const auto& pair : qxtest::kSlopesAndBiases) {
        FxpRef::Format u = c.format(pair);
        std::string name = "g" + std::to_string(signs.size());
        signs.push_back({callFcn(name.c_str(), copysignCallee(), {dbl(), qxtest::fixptTypeOf(*this, u)}, dbl()), u});
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(module).empty());
    ASSERT_TRUE(remainingCallees(utilities).empty());
    auto negated = [](const FxpRef::Exact& aValue) { return FxpRef::Exact{-aValue.num, aValue.den}; };
    for (const Built& b : built) {
        // The magnitude is taken in double: a floating-point source, whose simplest rounding is
        // toward zero; portable wrap wraps.
        int rounding = FxpRef::resolveRounding(b.call.modes.second, true);
        int overflow = b.call.modes.first == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP;
        FXP::DataType in = interp().dataType(b.fcn->inputType(0));
        for (int64_t q = in.minStored().toInt64(); q <= in.maxStored().toInt64(); ++q) {
            FxpRef::Exact value = FxpRef::realOf(b.call.u, q);
            FxpRef::Exact magnitude = value.num < 0 ? negated(value) : value;
            const double u2s[] = {-1.0, -0.0, 2.0};
            for (size_t k = 0; k < 3; ++k) {
                // The quick instance takes one u2 per input, in turn.
                if (!c.everyModeEverywhere && k != static_cast<size_t>(q - in.minStored().toInt64()) % 3) {
                    continue;
                }
                double u2 = u2s[k];
                int64_t expected = FxpRef::quantise(u2 < 0 ? negated(magnitude) : magnitude, b.call.y, rounding,
                                                    overflow)
                                       .convert_to<int64_t>();
                CG::Value y = interp().run(b.fcn,
                                           {interp().makeStored(b.fcn->inputType(0), q), interp().make(dbl(), u2)})[0];
                ASSERT_EQ(y.re().stored().toInt64(), expected)
                    << b.fcn->name() << ": " << FxpRef::describe(b.call.u) << " stored " << q << ", u2 " << u2
                    << " into " << FxpRef::describe(b.call.y) << ", overflow " << b.call.modes.first << ", rounding "
                    << b.call.modes.second;
            }
        }
    }
    for (const auto& sign : signs) {
        FXP::DataType in = interp().dataType(sign.first->inputType(1));
        for (int64_t q = in.minStored().toInt64(); q <= in.maxStored().toInt64(); ++q) {
            double expected = FxpRef::realOf(sign.second, q).num < 0 ? -3.0 : 3.0;
            CG::Value y = interp().run(sign.first, {interp().make(dbl(), 3.0),
                                                    interp().makeStored(sign.first->inputType(1), q)})[0];
            ASSERT_EQ(y.toDouble(), expected) << FxpRef::describe(sign.second) << " stored " << q;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CopysignFixptTest, ::testing::ValuesIn(qxtest::eightBitCases(false)),
                         qxtest::eightBitCaseName);
INSTANTIATE_TEST_SUITE_P(EveryMode, CopysignFixptTest, ::testing::ValuesIn(qxtest::eightBitCases(true)),
                         qxtest::eightBitCaseName);

}  // namespace
