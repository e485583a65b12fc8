// Data types: validation of descriptions, stored-integer ranges, canonical float kinds, names.
#include "fxp/DataType.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FxpReference.hpp"
#include "fxp/Errors.hpp"

using FXP::DataType;

TEST(FxpDataType, RangesOfEveryWordLength)
{
    // The ends are compared as big integers because those of the widest types do not fit in 64
    // bits. Running from 1 to 128 covers both accepted limits.
    for (unsigned wl = 1; wl <= 128; ++wl) {
        for (bool isSigned : {true, false}) {
            FxpRef::Format f{isSigned, wl, 0};
            // The range is that of the stored integer, so the scaled double's exponent of -3 must
            // not affect it. One reference format with exponent 0 therefore serves both types.
            for (const DataType& t : {DataType::intT(isSigned, wl), DataType::scaledDouble(isSigned, wl, -3)}) {
                EXPECT_EQ(FxpRef::bigOf(t.minStored()), FxpRef::minStored<FxpRef::BigInt>(f)) << t;
                EXPECT_EQ(FxpRef::bigOf(t.maxStored()), FxpRef::maxStored<FxpRef::BigInt>(f)) << t;
                EXPECT_EQ(t.isSigned(), isSigned);
                EXPECT_EQ(t.wordLength(), wl);
            }
            // The fast property ends at 64 bits for plain integers. Slopes and scaled doubles are
            // checked to lack it in a later test.
            EXPECT_EQ(DataType::intT(isSigned, wl).isFastFixedPoint(), wl <= 64);
        }
    }
}

TEST(FxpDataType, InvalidDescriptionsThrow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        fxpDataTypeProp prop;
        const char* what;
    };
    // The entries sit just past the limits where there is one: widths 0 and 129 around 1 to 128,
    // and exponents of 16385 either way. Each changes one property of an otherwise valid
    // description, so a throw points to that property.
    const Case cases[] = {
        {fxpDataTypeProp::fixpt(true, 0), "word length 0"},
        {fxpDataTypeProp::fixpt(false, 129), "word length 129"},
        {fxpDataTypeProp::scaledDouble(true, 200), "scaled double word length 200"},
        {fxpDataTypeProp::fixpt(true, 16, 0, 0.0), "zero slope"},
        {fxpDataTypeProp::fixpt(true, 16, 0, -1.5), "negative slope"},
        {fxpDataTypeProp::fixpt(true, 16, 0, inf), "infinite slope"},
        {fxpDataTypeProp::fixpt(true, 16, 0, nan), "NaN slope"},
        {fxpDataTypeProp::fixpt(true, 16, 0, 1.0, inf), "infinite bias"},
        {fxpDataTypeProp::fixpt(true, 16, 0, 1.0, nan), "NaN bias"},
        {fxpDataTypeProp::fixpt(true, 16, 16385), "exponent too large"},
        {fxpDataTypeProp::fixpt(true, 16, -16385), "exponent too small"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(DataType{c.prop}, FXP::InvalidDataType) << c.what;
    }
    // Only the kind is set here, to a number that the constructor must reject before treating the
    // rest as a known type.
    fxpDataTypeProp badKind;
    badKind.kind = 7;
    EXPECT_THROW(DataType{badKind}, FXP::InvalidDataType);
    // The limits themselves are accepted: exponents 16384 and -16384, widths 128 and 1. A slope
    // need only be positive and finite, so even the smallest subnormal double passes, and a bias
    // may be huge or negative.
    EXPECT_NO_THROW(DataType::fixpt(true, 128, 16384, 1e-300, -1e300));
    EXPECT_NO_THROW(DataType::fixpt(false, 1, -16384, std::numeric_limits<double>::denorm_min()));
}

TEST(FxpDataType, FloatingAndBooleanKindsAreCanonical)
{
    // The width, exponent, slope and bias stay behind when the kind is changed below. Construction
    // has to discard them, or two doubles with different leftovers would compare unequal.
    fxpDataTypeProp odd = fxpDataTypeProp::fixpt(false, 7, 3, 1.5, 2.0);
    odd.kind = FXP_KIND_DOUBLE;
    EXPECT_EQ(DataType(odd), DataType::doubleT());
    // Comparing the description as well shows that the leftover fields are reset in it, not merely
    // skipped by type equality.
    EXPECT_EQ(DataType(odd).prop(), fxpDataTypeProp::doubleProp());
    odd.kind = FXP_KIND_SINGLE;
    EXPECT_EQ(DataType(odd).wordLength(), 32u);
    odd.kind = FXP_KIND_BOOLEAN;
    // The leftover width of 7 would allow stored values up to 127; a boolean must report 0 to 1
    // instead.
    DataType b(odd);
    EXPECT_TRUE(b.isBoolean());
    EXPECT_EQ(FxpRef::bigOf(b.maxStored()), 1);
    EXPECT_EQ(FxpRef::bigOf(b.minStored()), 0);
    EXPECT_TRUE(DataType::doubleT().isFloatingPoint());
    EXPECT_FALSE(DataType::scaledDouble(true, 8).isFloatingPoint());
    // Neither a slope other than 1 nor a scaled double counts as fast fixed point, even at 8 bits,
    // well below the 64-bit limit.
    EXPECT_FALSE(DataType::fixpt(true, 8, -2, 1.5).isFastFixedPoint());
    EXPECT_FALSE(DataType::scaledDouble(true, 8).isFastFixedPoint());
}

TEST(FxpDataType, EqualityAndNames)
{
    // A default-constructed type is a valid signed 16-bit integer and not an empty state.
    EXPECT_EQ(DataType(), DataType::intT(true, 16));
    // Sign, width and exponent agree here, so the kind alone must make the types differ.
    EXPECT_NE(DataType::fixpt(true, 16, -3), DataType::scaledDouble(true, 16, -3));
    EXPECT_EQ(DataType::fixpt(true, 16, -3).toString(), "fixpt<s,16,-3>");
    // Slope and bias show up in the name here, while the binary-point name above leaves them out.
    // Callers that compare names depend on this exact spelling.
    EXPECT_EQ(DataType::fixpt(false, 8, 0, 1.5, -2).toString(), "fixpt<u,8,0,slope=1.5,bias=-2>");
    EXPECT_EQ(DataType::scaledDouble(true, 12, 2).toString(), "scaled<s,12,2>");
    EXPECT_EQ(DataType::singleT().toString(), "single");
    EXPECT_EQ(DataType::booleanT().toString(), "boolean");
}
