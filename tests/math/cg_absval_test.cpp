// Absolute values: every stored value of 8-bit fixed-point formats with slopes and biases against
// exact rational arithmetic, floating-point edge cases with signed zeros, and the complex modulus
// through hypot and sqrt to the end of the road.
#include "LoweringHarness.hpp"

#include <cmath>
#include <complex>
#include <ostream>
#include <string>

#include "CoderCases.hpp"

namespace {

using CG::Type;
using qxtest::Callee;
using qxtest::EightBitCase;

class AbsTest : public qxtest::LoweringTest {
protected:
    AbsTest() { keepForTargetLibrary({CG::INTRINSIC_ISNAN}); }
    static Callee absCallee() { return Callee::intrinsic(CG::INTRINSIC_ABS); }
    Type* typeOf(const FxpRef::Format& aFormat) { return qxtest::fixptTypeOf(*this, aFormat); }
};

// Every stored input of the calls of an 8-bit case against its exact magnitude in the type of y.
class AbsFixptTest : public AbsTest, public ::testing::WithParamInterface<EightBitCase> {};

TEST_P(AbsFixptTest, EqualsTheExactMagnitudeInTheOutputType)
{
    struct Built {
        CG::Fcn* fcn;
        qxtest::EightBitCall call;
    };
    std::vector<Built> built;
    for (const qxtest::EightBitCall& call : qxtest::eightBitCalls(GetParam())) {
        std::string name = "f" + std::to_string(built.size());
        Callee callee = absCallee().inlined(built.size() % 2 == 0).withModes(call.modes.first, call.modes.second);
        built.push_back({callFcn(name.c_str(), callee, {typeOf(call.u)}, typeOf(call.y)), call});
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(module).empty());
    ASSERT_TRUE(remainingCallees(utilities).empty());
    for (const Built& b : built) {
        // A fixed-point source: simplest rounds as floor; portable wrap wraps.
        int rounding = FxpRef::resolveRounding(b.call.modes.second, false);
        int overflow = b.call.modes.first == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP;
        EXPECT_TRUE(
            sweepStored(b.fcn,
                        [&](int64_t q) {
                            FxpRef::Exact value = FxpRef::realOf(b.call.u, q);
                            FxpRef::Exact magnitude = value.num < 0 ? FxpRef::Exact{-value.num, value.den} : value;
                            return FxpRef::quantise(magnitude, b.call.y, rounding, overflow).convert_to<int64_t>();
                        }))
            << FxpRef::describe(b.call.u) << " into " << FxpRef::describe(b.call.y) << ", overflow "
            << b.call.modes.first << ", rounding " << b.call.modes.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AbsFixptTest, ::testing::ValuesIn(qxtest::eightBitCases(false)),
                         qxtest::eightBitCaseName);
INSTANTIATE_TEST_SUITE_P(EveryMode, AbsFixptTest, ::testing::ValuesIn(qxtest::eightBitCases(true)),
                         qxtest::eightBitCaseName);

TEST_F(AbsTest, IntegersKeepTheMagnitudeOfTheMostNegativeValue)
{
    // int8 -128 into int16 is 128 through the unsigned negation; into int8 the negation itself
    // overflows, and the modes decide.
    CG::Fcn* wider = callFcn("wider", absCallee(), {integer(8)}, integer(16));
    CG::Fcn* wrapped = callFcn("wrapped", absCallee(), {integer(8)}, integer(8));
    CG::Fcn* saturated = callFcn("saturated", absCallee().withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR),
                                 {integer(8)}, integer(8));
    CG::Fcn* fixpt = callFcn("fixpt", absCallee(), {fix(true, 8, 4)}, fix(true, 16, 4));
    lower();
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runStored(wider, {-128}), 128);
    EXPECT_EQ(runStored(wrapped, {-128}), -128);
    EXPECT_EQ(runStored(saturated, {-128}), 127);
    EXPECT_EQ(runDouble(fixpt, {-8.0}), 8.0);
}

TEST_F(AbsTest, FloatingPointEdgeCases)
{
    Type* d = dbl();
    Type* s = sgl();
    CG::Fcn* real = callFcn("real", absCallee(), {d}, d);
    CG::Fcn* single = callFcn("single", absCallee(), {s}, s);
    CG::Fcn* narrowing = callFcn("narrowing", absCallee(), {d}, s);
    lower();
    ASSERT_EQ(verifyAll(), "");
    double nan = std::nan("");
    // -0 takes the positive branch and stays -0.
    std::vector<qxtest::FloatCase> cases = {{"-3", {-3.0}, 3.0},           {"+0", {0.0}, 0.0},
                                            {"-0 stays -0", {-0.0}, -0.0}, {"-inf", {-HUGE_VAL}, HUGE_VAL},
                                            {"NaN", {nan}, nan},           {"-denormal", {-4.9e-324}, 4.9e-324}};
    for (const qxtest::FloatCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), real, c));
        // The single input is the float nearest the double (the denormal becomes -0).
        float u = float(c.inputs[0].real());
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), single, {c.name, c.inputs, double(u < 0 ? -u : u)}));
    }
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), narrowing, {"-1e300 saturates to inf", {-1e300}, HUGE_VAL}));
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), narrowing, {"-0.1", {-0.1}, double(0.1f)}));
}

// The modulus of a complex value becomes a hypot call, whose abs and sqrt calls are lowered too:
// the road ends in the extern sqrt and the target's isnan.
TEST_F(AbsTest, TheComplexModulusReachesTheEndOfTheRoad)
{
    Type* cd = t().complexType(dbl());
    Type* cs = t().complexType(sgl());
    CG::Fcn* modulus = callFcn("modulus", absCallee().inlined(false), {cd}, dbl());
    CG::Fcn* narrowing = callFcn("narrowing", absCallee(), {cd}, sgl());
    CG::Fcn* single = callFcn("single", absCallee(), {cs}, sgl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            EXPECT_EQ(n, "isnan");
        }
    }
    double nan = std::nan("");
    std::vector<qxtest::FloatCase> cases = {{"3 + 4i", {{3, 4}}, 5.0},
                                            {"-5 - 12i", {{-5, -12}}, 13.0},
                                            // hypot takes |-0| = -0 and gives -0 * sqrt(2).
                                            {"-0 + 0i", {{-0.0, 0.0}}, -0.0},
                                            {"0 - 0i", {{0.0, -0.0}}, 0.0},
                                            {"equal parts", {{-2, 2}}, 2 * std::sqrt(2.0), 1.0},
                                            {"no overflow", {{3e300, 4e300}}, 5e300, 2.0},
                                            {"an infinite part", {{1, -HUGE_VAL}}, HUGE_VAL},
                                            {"a NaN part", {{nan, 1}}, nan}};
    for (const qxtest::FloatCase& c : cases) {
        EXPECT_TRUE(qxtest::checkFloatCase(interp(), modulus, c));
    }
    EXPECT_TRUE(qxtest::checkFloatCase(interp(), narrowing, {"3 + 4i", {{3, 4}}, 5.0}));
    EXPECT_TRUE(
        qxtest::checkFloatCase(interp(), single, {"0.3 + 0.4i", {{0.3, 0.4}}, double(std::hypot(0.3f, 0.4f)), 2.0}));
}

}  // namespace
