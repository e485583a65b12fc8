// Description of a numeric data type: fixed point (word length, fixed exponent, slope adjustment
// factor, bias), scaled double, double, single or boolean.
#pragma once

#include <cstdint>

#include "fxp/StoredInteger.hpp"

// Kinds of a type description. Integers are fixed point with exponent 0, slope 1 and bias 0.
enum fxpDataTypeKind : int {
    FXP_KIND_FIXPT = 0,
    FXP_KIND_SCALED_DOUBLE = 1,
    FXP_KIND_DOUBLE = 2,
    FXP_KIND_SINGLE = 3,
    FXP_KIND_BOOLEAN = 4
};

// The real-world value of a stored integer Q is slope * Q + bias, with
// slope = slopeAdjustmentFactor * 2^fixedExponent. The default is a signed 16-bit integer.
struct fxpDataTypeProp {
    int kind = FXP_KIND_FIXPT;
    bool isSigned = true;
    unsigned wordLength = 16;
    int fixedExponent = 0;
    double slopeAdjustmentFactor = 1.0;
    double bias = 0.0;

    fxpDataTypeProp() = default;

    static fxpDataTypeProp fixpt(bool aSigned, unsigned aWordLength, int aFixedExponent = 0,
                                 double aSlopeAdjustment = 1.0, double aBias = 0.0);
    static fxpDataTypeProp scaledDouble(bool aSigned, unsigned aWordLength, int aFixedExponent = 0,
                                        double aSlopeAdjustment = 1.0, double aBias = 0.0);
    static fxpDataTypeProp doubleProp();
    static fxpDataTypeProp singleProp();
    static fxpDataTypeProp booleanProp();

    int getKind() const { return kind; }
    bool isFixedPoint() const { return kind == FXP_KIND_FIXPT; }
    bool isScaledDouble() const { return kind == FXP_KIND_SCALED_DOUBLE; }
    bool isDouble() const { return kind == FXP_KIND_DOUBLE; }
    bool isSingle() const { return kind == FXP_KIND_SINGLE; }
    bool isBoolean() const { return kind == FXP_KIND_BOOLEAN; }
    // Fixed point or scaled double: the kinds described by word length and scaling.
    bool isFixptOrScaledDouble() const { return kind == FXP_KIND_FIXPT || kind == FXP_KIND_SCALED_DOUBLE; }

    bool getIsSigned() const { return isSigned; }
    void setIsSigned(bool aSigned) { isSigned = aSigned; }
    unsigned getUWordLength() const { return wordLength; }
    void setWordLength(unsigned aWordLength) { wordLength = aWordLength; }
    int getFixedExponent() const { return fixedExponent; }
    void setFixedExponent(int aExponent) { fixedExponent = aExponent; }
    double getSlopeAdjustmentFactor() const { return slopeAdjustmentFactor; }
    void setSlopeAdjustmentFactor(double aSlope) { slopeAdjustmentFactor = aSlope; }
    double getBias() const { return bias; }
    void setBias(double aBias) { bias = aBias; }

    // Exponent 0, slope 1, bias 0 fixed point: an integer of any word length.
    bool isInteger() const;
    bool isUnitSlopeAdjustmentFactorZeroBias() const { return slopeAdjustmentFactor == 1.0 && bias == 0.0; }
    bool hasSameSlopeAdjustmentFactor(const fxpDataTypeProp& aOther) const
    {
        return slopeAdjustmentFactor == aOther.slopeAdjustmentFactor;
    }
    bool hasSameBias(const fxpDataTypeProp& aOther) const { return bias == aOther.bias; }

    // Every field equal.
    bool isEqual(const fxpDataTypeProp& aOther) const;
    // Every field equal except fixed point versus scaled double.
    bool isEqualIgnoreMode(const fxpDataTypeProp& aOther) const;

    bool operator==(const fxpDataTypeProp& aOther) const { return isEqual(aOther); }
    bool operator!=(const fxpDataTypeProp& aOther) const { return !isEqual(aOther); }
};

// Same word length and scaling, unsigned.
void fxpChangeFixptSigned2Unsigned(fxpDataTypeProp* aProp);

// The stored integer that stands for real-world zero: -bias / slope rounded by aRounding (a
// rounding mode of FXP::MathMode, ties away from zero by default) and clamped to the stored
// range. When zero is a value of the type, its stored integer whatever the rounding; 0 for the
// kinds without a stored integer and for invalid descriptions.
FXP::StoredInteger fxpDataTypeGetGround(const fxpDataTypeProp& aProp, int aRounding = 5);
