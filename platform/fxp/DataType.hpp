// DataType: a validated numeric type description with its stored-integer range.
#pragma once

#include <string>

#include "fxp/StoredInteger.hpp"
#include "fxp/fxpDataTypeProp.hpp"

namespace FXP {

// Wraps an fxpDataTypeProp after checking it:
//   fixed point and scaled double: word length 1..128, |fixedExponent| <= MAX_ABS_FIXED_EXPONENT,
//   slope adjustment factor finite and > 0, bias finite;
//   double, single and boolean: only the kind counts; the other fields are replaced by the
//   canonical ones (double: signed 64 bits, single: signed 32 bits, boolean: unsigned 1 bit).
// An invalid description throws InvalidDataType. A DataType is immutable.
//
// Stored-integer ranges are StoredInteger values, which cover every signed and unsigned word of
// up to 128 bits, including the maximum 2^128 - 1 of an unsigned 128-bit word.
class DataType {
public:
    // Bounds the fixed exponent so that exact intermediate results stay of bounded size.
    static constexpr int MAX_ABS_FIXED_EXPONENT = 16384;
    static constexpr unsigned MAX_WORD_LENGTH = 128;

    // A signed 16-bit integer, as a default fxpDataTypeProp.
    DataType();
    explicit DataType(const fxpDataTypeProp& aProp);

    static DataType fixpt(bool aSigned, unsigned aWordLength, int aFixedExponent = 0, double aSlopeAdjustment = 1.0,
                          double aBias = 0.0);
    static DataType scaledDouble(bool aSigned, unsigned aWordLength, int aFixedExponent = 0,
                                 double aSlopeAdjustment = 1.0, double aBias = 0.0);
    static DataType intT(bool aSigned, unsigned aWordLength);
    static DataType doubleT();
    static DataType singleT();
    static DataType booleanT();

    const fxpDataTypeProp& prop() const { return fProp; }
    int kind() const { return fProp.kind; }
    bool isFixedPoint() const { return fProp.kind == FXP_KIND_FIXPT; }
    bool isScaledDouble() const { return fProp.kind == FXP_KIND_SCALED_DOUBLE; }
    bool isDouble() const { return fProp.kind == FXP_KIND_DOUBLE; }
    bool isSingle() const { return fProp.kind == FXP_KIND_SINGLE; }
    bool isBoolean() const { return fProp.kind == FXP_KIND_BOOLEAN; }
    // Double or single.
    bool isFloatingPoint() const { return isDouble() || isSingle(); }
    bool isFixptOrScaledDouble() const { return isFixedPoint() || isScaledDouble(); }
    // Fixed point or boolean: the kinds that hold a stored integer.
    bool hasStoredInteger() const { return isFixedPoint() || isBoolean(); }

    bool isSigned() const { return fProp.isSigned; }
    unsigned wordLength() const { return fProp.wordLength; }
    int fixedExponent() const { return fProp.fixedExponent; }
    double slopeAdjustmentFactor() const { return fProp.slopeAdjustmentFactor; }
    double bias() const { return fProp.bias; }
    // Slope adjustment factor 1 and bias 0: the real-world value is Q * 2^fixedExponent.
    bool isBinaryPointScaled() const { return fProp.isUnitSlopeAdjustmentFactorZeroBias(); }
    // slopeAdjustmentFactor == slopeMantissa * 2^slopeExponent exactly, the mantissa odd;
    // bias == biasMantissa * 2^biasExponent exactly, the mantissa odd or 0.
    int64_t slopeMantissa() const { return fSlopeMantissa; }
    int slopeExponent() const { return fSlopeExponent; }
    int64_t biasMantissa() const { return fBiasMantissa; }
    int biasExponent() const { return fBiasExponent; }
    bool isInteger() const { return fProp.isInteger(); }

    // Range of the stored integer; boolean: 0..1. Meaningless (0..0) for double and single.
    StoredInteger minStored() const { return StoredInteger::fromBits(fMinBits, fProp.isSigned); }
    StoredInteger maxStored() const { return StoredInteger::fromUnsigned(fMaxBits); }
    // The same as 128-bit patterns, sign-extended for signed types.
    UInt128 minStoredBits() const { return fMinBits; }
    UInt128 maxStoredBits() const { return fMaxBits; }
    bool containsStored(const StoredInteger& aValue) const { return minStored() <= aValue && aValue <= maxStored(); }

    // Fixed point, binary-point scaled, at most 64 bits: the types of the fast arithmetic path.
    bool isFastFixedPoint() const { return fFast; }

    bool operator==(const DataType& aOther) const { return fProp.isEqual(aOther.fProp); }
    bool operator!=(const DataType& aOther) const { return !(*this == aOther); }

    // For example "fixpt<s,16,-3>", "fixpt<u,8,0,slope=1.5,bias=-2>", "scaled<s,16,-3>", "double".
    std::string toString() const;

private:
    fxpDataTypeProp fProp;
    UInt128 fMinBits = 0;
    UInt128 fMaxBits = 0;
    int64_t fSlopeMantissa = 1;
    int64_t fBiasMantissa = 0;
    int fSlopeExponent = 0;
    int fBiasExponent = 0;
    bool fFast = false;
};

std::ostream& operator<<(std::ostream& aOut, const DataType& aType);

}  // namespace FXP
