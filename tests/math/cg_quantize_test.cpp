// Quantisation end to end: y = q * round(u / q) with the division, rounding and product in y's
// floating type, against that expression in the host's IEEE arithmetic, for several quanta,
// with the exact and the short round, in double, single and from double into single, real and
// complex (both parts with the one real q). abs, floor and ceil are kept for the target.
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "RoundingReference.hpp"

namespace {

using CG::Type;
using qxtest::Callee;

struct QuantizeCase {
    const char* name;
    bool strictRound;  // the target's rounding, which the round calls take
    bool inSingle;
    bool outSingle;
    bool complexValues;
    bool inlined;
};

void PrintTo(const QuantizeCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

std::string caseName(const ::testing::TestParamInfo<QuantizeCase>& aInfo) { return aInfo.param.name; }

// q * round(u / q) in y's type: every operand converted to it first, each operation rounded.
double referenceQuantize(double aU, double aQ, bool aOutSingle, bool aStrict)
{
    auto round = [&](double aX) { return aStrict ? std::round(aX) : qxtest::shortRound(aX, aOutSingle); };
    if (aOutSingle) {
        float q = static_cast<float>(aQ);
        float r = static_cast<float>(round(static_cast<float>(qxtest::inType(aU, true)) / q));
        return static_cast<double>(q * r);
    }
    return aQ * round(aU / aQ);
}

class QuantizeTest : public qxtest::LoweringTest, public ::testing::WithParamInterface<QuantizeCase> {};

TEST_P(QuantizeTest, MatchesTheExpressionInTheOutputType)
{
    const QuantizeCase& c = GetParam();
    ctx->target().strictRounding = c.strictRound;
    keepForTargetLibrary({CG::INTRINSIC_ABS, CG::INTRINSIC_FLOOR, CG::INTRINSIC_CEIL});
    Type* in = c.inSingle ? sgl() : dbl();
    Type* out = c.outSingle ? sgl() : dbl();
    if (c.complexValues) {
        in = t().complexType(in);
        out = t().complexType(out);
    }
    CG::Fcn* f = callFcn("f", Callee::algorithm(CG::QUANTIZE).inlined(c.inlined), {in, dbl()}, out);
    lower();
    ASSERT_EQ(verifyAll(), "");
    for (CG::Scope* scope : {module, utilities}) {
        for (const std::string& n : remainingCallees(scope)) {
            EXPECT_TRUE(n == "abs" || n == "floor" || n == "ceil") << n << " is left";
        }
    }
    std::vector<double> values = qxtest::roundingSpecialValues(c.inSingle);
    const uint64_t seed = 5150;
    std::vector<double> random = qxtest::roundingRandomValues(seed, 400, c.inSingle);
    values.insert(values.end(), random.begin(), random.end());
    for (double q : {0.25, 0.1, 3.0, std::ldexp(1.0, -10), 1e-3}) {
        for (size_t i = 0; i < values.size(); ++i) {
            // The values scaled so that u / q spreads over the same binades as the values.
            double re = qxtest::inType(values[i] * q, c.inSingle);
            double im = c.complexValues ? qxtest::inType(values[(i * 3 + 1) % values.size()] * q, c.inSingle) : 0.0;
            std::complex<double> expected(referenceQuantize(re, q, c.outSingle, c.strictRound),
                                          c.complexValues ? referenceQuantize(im, q, c.outSingle, c.strictRound) : 0.0);
            EXPECT_TRUE(qxtest::checkFloatCase(interp(), f,
                                               {"u = " + std::to_string(re) + " + i " + std::to_string(im) + ", q = " +
                                                    std::to_string(q) + " (random values of seed " + std::to_string(seed) + ")",
                                                {std::complex<double>(re, im), q}, expected}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Quantize, QuantizeTest,
                         ::testing::Values(QuantizeCase{"double_exact_round", true, false, false, false, true},
                                           QuantizeCase{"double_short_round_utility", false, false, false, false, false},
                                           QuantizeCase{"single_exact_round", true, true, true, false, true},
                                           QuantizeCase{"double_to_single_short_round", false, false, true, false, true},
                                           QuantizeCase{"complex_double_exact_round", true, false, false, true, true},
                                           QuantizeCase{"complex_double_to_single_exact_round", true, false, true, true, true},
                                           QuantizeCase{"complex_single_short_round_utility", false, true, true, true, false}),
                         caseName);

// Worked out by hand: q = 0.25 takes 0.3 to 0.25 and the tie 0.375 away from zero to 0.5.
class QuantizeByHandTest : public qxtest::LoweringTest {};

TEST_F(QuantizeByHandTest, TiesGoAwayFromZero)
{
    keepForTargetLibrary({CG::INTRINSIC_ABS, CG::INTRINSIC_FLOOR, CG::INTRINSIC_CEIL});
    CG::Fcn* f = callFcn("f", Callee::algorithm(CG::QUANTIZE), {dbl(), dbl()}, dbl());
    lower();
    EXPECT_EQ(runDouble(f, {0.3, 0.25}), 0.25);
    EXPECT_EQ(runDouble(f, {0.375, 0.25}), 0.5);
    EXPECT_EQ(runDouble(f, {-0.375, 0.25}), -0.5);
}

}  // namespace
