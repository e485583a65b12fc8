// The dot product's fraction correction, slope normalisation and real-world values.
#include "fxp/DataTypeRule.hpp"
#include "fxp/fxpTypeRules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One rule case: the descriptions of y, u1 and u2 and what the rule answers.
struct CorrectionCase {
    // GoogleTest appends this to the test name through caseName, so it must be unique among the
    // cases and contain only letters, digits and underscores.
    std::string name;
    fxpDataTypeProp y;
    fxpDataTypeProp u1;
    fxpDataTypeProp u2;
    bool isError;
    // The kind is expected in error cases too: the biased cases want 0 along with an error, so a
    // failing call must still set it.
    int kind;
    // This is u1's slope times u2's slope over y's slope, for instance 1.5 * 1.25 / 1 = 1.875.
    // Cases of another kind carry an unused 0 here.
    double factor;  // kind 3: the real-world value of the stored correction
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the case name and not
// the raw bytes of the struct. It has to stay in the namespace of CorrectionCase for that.
void PrintTo(const CorrectionCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

std::string caseName(const ::testing::TestParamInfo<CorrectionCase>& aInfo) { return aInfo.param.name; }

class DotProductCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(DotProductCorrection, GivesTheKindAndTheFactorOfTheSlopes)
{
    const CorrectionCase& c = GetParam();
    FXP::FractionCorrection correction;
    // No case expects kind 9, so a rule that returned without setting the kind would fail the
    // comparison below, on the error paths as well.
    correction.kind = 9;
    // Starting from double makes the later check for a fixed-point kind meaningful: the rule
    // itself has to replace the type.
    fxpDataTypeProp valueType = fxpDataTypeProp::doubleProp();
    const char* error = FXP::DataTypeRule::dotProductFractionCorrection(false, c.y, c.u1, c.u2, correction, valueType);
    // Only the presence of an error is compared, not its wording. The conditional keeps a null
    // pointer from being streamed as text.
    ASSERT_EQ(error != nullptr, c.isError) << (error ? error : "no error");
    EXPECT_EQ(correction.kind, c.kind);
    EXPECT_EQ(correction.exponentShift, 0);
    if (c.kind != 3) {
        return;
    }
    // 32 significant bits of an unsigned value type, within half an lsb of the factor.
    EXPECT_EQ(valueType.kind, FXP_KIND_FIXPT);
    EXPECT_FALSE(valueType.isSigned);
    EXPECT_EQ(valueType.wordLength, 32u);
    // Both bounds together demand that the top bit of the 32 is set, which fixes the exponent for
    // a given factor. For 1.875 that exponent is -31, as 1.875 * 2^31 = 4026531840 lies in the
    // range; a factor just under 4 needs -30.
    EXPECT_GE(correction.storedValue, int64_t(1) << 31);
    EXPECT_LT(correction.storedValue, int64_t(1) << 32);
    double value = fxpScGetRealWorldValue(correction.storedValue, valueType);
    EXPECT_LE(std::fabs(value - c.factor), std::ldexp(0.5, valueType.fixedExponent)) << value;
}

std::vector<CorrectionCase> correctionCases()
{
    auto fix = [](bool s, unsigned wl, int e, double slope = 1.0, double bias = 0.0) {
        return fxpDataTypeProp::fixpt(s, wl, e, slope, bias);
    };
    fxpDataTypeProp d = fxpDataTypeProp::doubleProp();
    // In the kind 3 cases the operand exponents add up to the result's, -4 + -4 = -8, so slopes
    // alone make up the factor. Slopes that cancel still expect kind 3 with factor 1.0. A floating
    // type on either side expects no correction even beside a slope, and a bias on an operand or
    // the result expects an error.
    return {
        {"binary_points_need_none", fix(true, 32, -8), fix(true, 16, -4), fix(true, 16, -4), false, 0, 0},
        {"integers_need_none", fix(true, 32, 0), fix(true, 16, 0), fix(false, 8, 0), false, 0, 0},
        {"a_floating_result_needs_none", d, fix(true, 16, -4, 1.5), fix(true, 16, -4), false, 0, 0},
        {"a_floating_operand_needs_none", fix(true, 16, -4), d, fix(true, 16, -4, 1.25), false, 0, 0},
        {"slopes_of_the_operands", fix(true, 32, -8), fix(true, 16, -4, 1.5), fix(true, 16, -4, 1.25), false, 3,
         1.875},
        {"a_slope_of_the_result", fix(true, 32, -8, 1.2), fix(true, 16, -4), fix(true, 16, -4), false, 3, 1 / 1.2},
        {"slopes_that_cancel", fix(true, 32, -8, 1.5), fix(true, 16, -4, 1.5), fix(true, 16, -4), false, 3, 1.0},
        {"a_factor_of_almost_four", fix(true, 32, -8, 1.0), fix(true, 16, -4, 1.9999), fix(true, 16, -4, 1.9999),
         false, 3, 1.9999 * 1.9999},
        {"a_biased_operand", fix(true, 32, -8), fix(true, 16, -4, 1.0, 0.5), fix(true, 16, -4), true, 0, 0},
        {"a_biased_result", fix(true, 32, -8, 1.5, -2.0), fix(true, 16, -4, 1.5), fix(true, 16, -4), true, 0, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Rule, DotProductCorrection, ::testing::ValuesIn(correctionCases()), caseName);

TEST(FxpSlopeNormalize, MovesPowersOfTwoIntoTheExponentAndKeepsTheSlope)
{
    struct Case {
        double slope;
        int exponent;
        double normalisedSlope;
        int normalisedExponent;
    };
    // The expected slopes lie in [1, 2). Thus 3.0 * 2^-4 becomes 1.5 * 2^-3, and 0.75 * 2^2
    // becomes 1.5 * 2^1. Exact comparison works because moving a power of two changes only the
    // exponent of a double, not its significand; for the same reason 2 / 1.2 is exactly twice 1.0
    // / 1.2.
    const Case cases[] = {{1.5, -4, 1.5, -4}, {3.0, -4, 1.5, -3}, {0.75, 2, 1.5, 1}, {1.0 / 1.2, -8, 2 / 1.2, -9}, {8.0, 0, 1.0, 3}};
    for (const Case& c : cases) {
        fxpDataTypeProp p = fxpDataTypeProp::fixpt(true, 16, c.exponent, c.slope, 0.25);
        fxpSlopeNormalize(&p);
        EXPECT_EQ(p.slopeAdjustmentFactor, c.normalisedSlope) << c.slope;
        EXPECT_EQ(p.fixedExponent, c.normalisedExponent) << c.slope;
        EXPECT_EQ(p.bias, 0.25);
        // The total step, slope times power of two, must be the same before and after; otherwise
        // stored integers would change their real value.
        EXPECT_EQ(std::ldexp(p.slopeAdjustmentFactor, p.fixedExponent), std::ldexp(c.slope, c.exponent));
    }
    // A floating type must come back equal to a fresh one, and a null pointer must be tolerated
    // without any effect to check.
    fxpDataTypeProp d = fxpDataTypeProp::doubleProp();
    fxpSlopeNormalize(&d);
    EXPECT_EQ(d, fxpDataTypeProp::doubleProp());
    fxpSlopeNormalize(nullptr);
}

TEST(FxpScGetRealWorldValue, IsSlopeTimesStoredPlusBias)
{
    // The step is 1.5 * 2^-2 = 0.375, so -12 * 0.375 + 0.25 = -4.25. These values are exact in
    // binary, which permits plain equality. A stored 0 yields the bias itself, as the last line
    // expects.
    EXPECT_EQ(fxpScGetRealWorldValue(-12, fxpDataTypeProp::fixpt(true, 8, -2, 1.5, 0.25)), -4.25);
    EXPECT_EQ(fxpScGetRealWorldValue(3, fxpDataTypeProp::fixpt(false, 32, 3)), 24.0);
    EXPECT_EQ(fxpScGetRealWorldValue(0, fxpDataTypeProp::fixpt(true, 16, -4, 1.0, -1.5)), -1.5);
}

}  // namespace

// The normalised type of a square-root input: the stored integer of a positive u read in it is x
// in [0, 1) with u = x 4^shift, and the type holds every value of [0.25, 1), whichever the
// parity of u's exponent.
TEST(FxpNormalizationAssignment, ReadsUAsXTimesAPowerOfFourInATypeThatHoldsOne)
{
    // The bounds below leave only -16 or -15 for the normalised exponent, and parity picks one.
    // Exponent -10 gives -16 with shift 3, -11 gives -15 with shift 2, and -17 gives -15 with
    // shift -1, so the shift may be negative.
    for (int exponent : {-10, -11, 0, 3, -16, -17}) {
        fxpDataTypeProp u = fxpDataTypeProp::fixpt(true, 16, exponent);
        // Exponent 0 cannot pass the checks below, since 32767 is not under 1, so the call has to
        // write a new exponent.
        fxpDataTypeProp normalised = fxpDataTypeProp::fixpt(false, 16, 0);
        int shift = 99;
        FXP_FLAGS::NormBranch branch = FXP_FLAGS::UNDEFINED;
        ASSERT_EQ(fxpNormalizationAssignment(fxpBlockProperties(), u, &normalised, &shift, &branch), nullptr)
            << exponent;
        EXPECT_EQ(branch, FXP_FLAGS::BRANCH_0) << exponent;
        EXPECT_FALSE(normalised.isSigned) << exponent;
        EXPECT_EQ(normalised.wordLength, 16u) << exponent;
        // The same stored integer: u's exponent is x's plus two per power of four.
        EXPECT_EQ(u.fixedExponent, normalised.fixedExponent + 2 * shift) << exponent;
        // The largest positive u reads below 1; the type reaches 1.
        EXPECT_LT(std::ldexp(32767.0, normalised.fixedExponent), 1.0) << exponent;
        // This is 65536 * 2^e >= 1 rearranged. At exponent -16 it holds with equality, 65535/65536
        // = 1 - 1/65536, and at -17 it would fail.
        EXPECT_GE(std::ldexp(65535.0, normalised.fixedExponent), 1.0 - std::ldexp(1.0, normalised.fixedExponent))
            << exponent;
    }
    fxpDataTypeProp normalised;
    int shift = 0;
    // The branch starts at a valid value so that the last check proves the refused call resets it
    // to UNDEFINED.
    FXP_FLAGS::NormBranch branch = FXP_FLAGS::BRANCH_0;
    // An unsigned u with a default-constructed target type is refused through a non-null message,
    // not an exception.
    EXPECT_NE(fxpNormalizationAssignment(fxpBlockProperties(), fxpDataTypeProp::fixpt(false, 16, -8), &normalised,
                                         &shift, &branch),
              nullptr);
    EXPECT_EQ(branch, FXP_FLAGS::UNDEFINED);
}
