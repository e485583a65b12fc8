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
    fxpChangeFixptSigned2Unsigned(&a);
    EXPECT_EQ(a, fxpDataTypeProp::fixpt(false, 12, -3, 1.5, 0.25));
}
