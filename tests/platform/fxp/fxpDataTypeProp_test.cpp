// Type descriptions: defaults and comparisons.
#include "fxp/fxpDataTypeProp.hpp"

#include <gtest/gtest.h>

TEST(FxpDataTypeProp, DefaultIsSignedSixteenBitInteger)
{
    fxpDataTypeProp p;
    EXPECT_EQ(p.getKind(), FXP_KIND_FIXPT);
    EXPECT_TRUE(p.getIsSigned());
    EXPECT_EQ(p.getUWordLength(), 16u);
    EXPECT_EQ(p.getFixedExponent(), 0);
    EXPECT_EQ(p.getSlopeAdjustmentFactor(), 1.0);
    EXPECT_EQ(p.getBias(), 0.0);
    EXPECT_TRUE(p.isInteger());
}

// The two types agree in sign, word length and exponent and differ in kind alone. Ignoring the
// mode must not hide a different exponent (-9 against -10), nor make double equal to single.
TEST(FxpDataTypeProp, EqualIgnoringModeTreatsScaledDoubleAsFixedPoint)
{
    fxpDataTypeProp a = fxpDataTypeProp::fixpt(true, 16, -10);
    fxpDataTypeProp b = fxpDataTypeProp::scaledDouble(true, 16, -10);
    EXPECT_FALSE(a.isEqual(b));
    EXPECT_TRUE(a.isEqualIgnoreMode(b));
    EXPECT_FALSE(a.isEqualIgnoreMode(fxpDataTypeProp::fixpt(true, 16, -9)));
    EXPECT_FALSE(fxpDataTypeProp::doubleProp().isEqualIgnoreMode(fxpDataTypeProp::singleProp()));
}

TEST(FxpDataTypeProp, SignedToUnsignedKeepsScaling)
{
    fxpDataTypeProp a = fxpDataTypeProp::fixpt(true, 12, -3, 1.5, 0.25);
    // The type is changed in place. Sign is the one property that moves: with 12 bits kept, the
    // stored range goes from -2048..2047 to 0..4095.
    fxpChangeFixptSigned2Unsigned(&a);
    EXPECT_EQ(a, fxpDataTypeProp::fixpt(false, 12, -3, 1.5, 0.25));
}

// The ground is -bias / slope, rounded by the given mode and then clamped to the stored range of
// the type. With bias -10 and slope 2^-2 it is 10 / 0.25 = 40.
TEST(FxpDataTypeProp, GroundIsTheStoredIntegerOfZero)
{
    struct Case {
        const char* name;
        fxpDataTypeProp prop;
        int rounding;
        int64_t ground;
    };
    // The clamped rows show the limits: bias 200 asks for -200 and gets -128 in signed 8 bits,
    // bias -300 asks for 300 and gets 255 in unsigned 8 bits. Boolean and double expect 0.
    const Case cases[] = {
        {"no bias", fxpDataTypeProp::fixpt(true, 8, -4), 5, 0},
        {"bias 10, slope 1", fxpDataTypeProp::fixpt(true, 8, 0, 1.0, 10.0), 5, -10},
        {"bias -10, slope 2^-2", fxpDataTypeProp::fixpt(false, 8, -2, 1.0, -10.0), 5, 40},
        // -10 / 0.75 = -13.33: zero lies between two stored integers.
        {"between, to nearest", fxpDataTypeProp::fixpt(true, 8, 0, 0.75, 10.0), 5, -13},
        {"between, ceiling", fxpDataTypeProp::fixpt(true, 8, 0, 0.75, 10.0), 2, -13},
        {"between, floor", fxpDataTypeProp::fixpt(true, 8, 0, 0.75, 10.0), 3, -14},
        // Every value is positive: the smallest stored integer.
        {"clamped below", fxpDataTypeProp::fixpt(true, 8, 0, 1.0, 200.0), 5, -128},
        {"clamped above", fxpDataTypeProp::fixpt(false, 8, 0, 1.0, -300.0), 5, 255},
        {"boolean", fxpDataTypeProp::booleanProp(), 5, 0},
        {"double", fxpDataTypeProp::doubleProp(), 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fxpDataTypeGetGround(c.prop, c.rounding).toInt64(), c.ground) << c.name;
    }
}
