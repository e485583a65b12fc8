// Minimum, maximum and the NaN-propagating forms: the selection over every pair of
// {-0, +0, 1, 3, NaN, -inf, +inf} in every configuration, with and without non-finite support,
// against the truth table of which operand is chosen (signed zeros compared bitwise); mixed
// operand types. isnan is kept for the target library.
#include "LoweringHarness.hpp"

#include <cmath>
#include <ostream>

namespace {

using CG::Type;
using qxtest::Callee;

enum Kind { MIN, MAX, MINNAN, MAXNAN };

struct SelectionCase {
    Kind kind;
    int config;
    bool snf;
};

const char* kindName(Kind aKind)
{
    static const char* names[] = {"min", "max", "minnan", "maxnan"};
    return names[aKind];
}

std::string selectionName(const ::testing::TestParamInfo<SelectionCase>& aInfo)
{
    return std::string(kindName(aInfo.param.kind)) + "_config" + std::to_string(aInfo.param.config) +
           (aInfo.param.snf ? "_snf" : "");
}

void PrintTo(const SelectionCase& aCase, std::ostream* aOut)
{
    *aOut << kindName(aCase.kind) << " configuration " << aCase.config << (aCase.snf ? " with" : " without")
          << " non-finite support";
}

Callee calleeOf(Kind aKind)
{
    switch (aKind) {
    case MIN: return Callee::intrinsic(CG::INTRINSIC_MIN);
    case MAX: return Callee::intrinsic(CG::INTRINSIC_MAX);
    case MINNAN: return Callee::algorithm(CG::MINNAN);
    default: return Callee::algorithm(CG::MAXNAN);
    }
}

// The operand chosen, from the table of the coders: min picks a when a <= b, max when a >= b,
// MINNAN picks b when a >= b, MAXNAN when a <= b; strict comparisons in configuration 1; with
// non-finite support a NaN b also picks the "when" operand.
double chosen(Kind aKind, int aConfig, bool aSnf, double a, double b)
{
    bool strict = aConfig == 1;
    bool less = aKind == MIN || aKind == MAXNAN;
    bool c = less ? (strict ? a < b : a <= b) : (strict ? a > b : a >= b);
    c = c || (aSnf && std::isnan(b));
    bool firstIsA = aKind == MIN || aKind == MAX;
    return c == firstIsA ? a : b;
}

class MinMaxSelection : public qxtest::LoweringTest, public ::testing::WithParamInterface<SelectionCase> {
protected:
    MinMaxSelection() { ctx->intrinsicDefaults(CG::INTRINSIC_ISNAN).hasTflImpl = true; }
};

TEST_P(MinMaxSelection, ChoosesTheOperandOfTheTruthTable)
{
    const SelectionCase& c = GetParam();
    CG::Fcn* f = callFcn("m", calleeOf(c.kind).nonFinites(c.snf), {dbl(), dbl()}, dbl());
    qxtest::EntryFlags flags;
    lower(c.config == 1 ? flags.designVerification() : c.config == 2 ? flags.plc() : flags);
    ASSERT_EQ(verifyAll(), "");
    const double values[] = {-0.0, 0.0, 1, 3, std::nan(""), -HUGE_VAL, HUGE_VAL};
    for (double a : values) {
        for (double b : values) {
            double expected = chosen(c.kind, c.config, c.snf, a, b);
            double got = runDouble(f, {a, b});
            EXPECT_TRUE(qxtest::sameFloat(got, expected)) << a << ", " << b << ": got " << got << ", expected " << expected;
        }
    }
    // The edge cases of the coders' description.
    double nan = std::nan("");
    if (c.kind == MIN && c.snf) {
        EXPECT_EQ(runDouble(f, {nan, 3}), 3.0);
        EXPECT_EQ(runDouble(f, {3, nan}), 3.0);
    }
    if (c.kind == MIN && !c.snf) {
        EXPECT_TRUE(std::isnan(runDouble(f, {3, nan})));
    }
    if (c.kind == MINNAN) {
        EXPECT_TRUE(std::isnan(runDouble(f, {nan, 3})));
        EXPECT_EQ(std::isnan(runDouble(f, {3, nan})), c.snf);
    }
    if (c.kind == MIN) {
        EXPECT_EQ(std::signbit(runDouble(f, {-0.0, 0.0})), c.config != 1);
    }
}

std::vector<SelectionCase> selectionCases()
{
    std::vector<SelectionCase> cases;
    for (Kind k : {MIN, MAX, MINNAN, MAXNAN}) {
        for (int config : {0, 1, 2}) {
            for (bool snf : {false, true}) {
                cases.push_back({k, config, snf});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Configurations, MinMaxSelection, ::testing::ValuesIn(selectionCases()), selectionName);

class MinMaxTest : public qxtest::LoweringTest {
protected:
    MinMaxTest() { ctx->intrinsicDefaults(CG::INTRINSIC_ISNAN).hasTflImpl = true; }
};

TEST_F(MinMaxTest, MixedTypesCompareInATypeThatHoldsBoth)
{
    // In uint8, -1 would read as 255 and win.
    CG::Fcn* max = callFcn("max", Callee::intrinsic(CG::INTRINSIC_MAX), {integer(32), integer(32)}, integer(8, false));
    // An int16 against a u8En4 compares in s17En4; the chosen operand is cast to y.
    CG::Fcn* min = callFcn("min", Callee::intrinsic(CG::INTRINSIC_MIN), {integer(16), fix(false, 8, 4)}, fix(true, 16, 4));
    // A single and a double compare in double.
    CG::Fcn* maxnan = callFcn("maxnan", Callee::algorithm(CG::MAXNAN), {sgl(), dbl()}, dbl());
    // Integers use the non-strict comparison in every configuration: a tie gives a.
    CG::Fcn* tie = callFcn("tie", Callee::intrinsic(CG::INTRINSIC_MIN), {fix(true, 8, 1), fix(true, 8, 2)}, fix(true, 8, 2));
    lower(qxtest::EntryFlags().designVerification());
    ASSERT_EQ(verifyAll(), "");
    EXPECT_EQ(runStored(max, {-1, 5}), 5);
    EXPECT_EQ(runStored(max, {7, -300}), 7);
    EXPECT_EQ(runDouble(min, {-3, 15.5}), -3.0);
    EXPECT_EQ(runDouble(min, {20, 15.5}), 15.5);
    EXPECT_EQ(runDouble(maxnan, {0.1, 0.1}), static_cast<double>(0.1f));  // 0.1f is above 0.1
    EXPECT_EQ(runDouble(maxnan, {0.2, 0.1}), static_cast<double>(0.2f));
    EXPECT_EQ(runDouble(tie, {1.5, 1.5}), 1.5);
    EXPECT_EQ(remainingCallees(module), std::vector<std::string>{"isnan"});  // of the double b, kept
}

}  // namespace
