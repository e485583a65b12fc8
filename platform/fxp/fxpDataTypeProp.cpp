// Construction and comparison of type descriptions.
#include "fxp/fxpDataTypeProp.hpp"

#include "fxp/DataValue.hpp"
#include "fxp/Errors.hpp"

namespace {
// The factories fill a description through makeProp without checking it; a bad one is only
// rejected when an FXP::DataType is built from it, as fxpDataTypeGetGround does. Comparison works
// field by field, so equal slopes split differently between factor and exponent count as
// different.
fxpDataTypeProp makeProp(int aKind, bool aSigned, unsigned aWordLength, int aExponent, double aSlope,
                         double aBias)
{
    fxpDataTypeProp p;
    p.kind = aKind;
    p.isSigned = aSigned;
    p.wordLength = aWordLength;
    p.fixedExponent = aExponent;
    p.slopeAdjustmentFactor = aSlope;
    p.bias = aBias;
    return p;
}
}  // namespace

fxpDataTypeProp fxpDataTypeProp::fixpt(bool aSigned, unsigned aWordLength, int aFixedExponent,
                                       double aSlopeAdjustment, double aBias)
{
    return makeProp(FXP_KIND_FIXPT, aSigned, aWordLength, aFixedExponent, aSlopeAdjustment, aBias);
}

fxpDataTypeProp fxpDataTypeProp::scaledDouble(bool aSigned, unsigned aWordLength, int aFixedExponent,
                                              double aSlopeAdjustment, double aBias)
{
    return makeProp(FXP_KIND_SCALED_DOUBLE, aSigned, aWordLength, aFixedExponent, aSlopeAdjustment, aBias);
}

// Floating and boolean descriptions carry the word length of their storage.
fxpDataTypeProp fxpDataTypeProp::doubleProp() { return makeProp(FXP_KIND_DOUBLE, true, 64, 0, 1.0, 0.0); }
fxpDataTypeProp fxpDataTypeProp::singleProp() { return makeProp(FXP_KIND_SINGLE, true, 32, 0, 1.0, 0.0); }
fxpDataTypeProp fxpDataTypeProp::booleanProp() { return makeProp(FXP_KIND_BOOLEAN, false, 1, 0, 1.0, 0.0); }

bool fxpDataTypeProp::isInteger() const
{
    return kind == FXP_KIND_FIXPT && fixedExponent == 0 && isUnitSlopeAdjustmentFactorZeroBias();
}

bool fxpDataTypeProp::isEqual(const fxpDataTypeProp& aOther) const
{
    // The kind is tested separately because isEqualIgnoreMode lets fixed point match scaled
    // double.
    return kind == aOther.kind && isEqualIgnoreMode(aOther);
}

bool fxpDataTypeProp::isEqualIgnoreMode(const fxpDataTypeProp& aOther) const
{
    bool kindsMatch = kind == aOther.kind || (isFixptOrScaledDouble() && aOther.isFixptOrScaledDouble());
    // Slope and bias are compared exactly, without tolerance, so a NaN in either makes a
    // description unequal even to itself.
    return kindsMatch && isSigned == aOther.isSigned && wordLength == aOther.wordLength &&
           fixedExponent == aOther.fixedExponent && slopeAdjustmentFactor == aOther.slopeAdjustmentFactor &&
           bias == aOther.bias;
}

void fxpChangeFixptSigned2Unsigned(fxpDataTypeProp* aProp)
{
    // Only the flag changes, so a signed 8-bit range of -128..127 becomes 0..255; a null pointer
    // is ignored.
    if (aProp != nullptr) {
        aProp->isSigned = false;
    }
}

FXP::StoredInteger fxpDataTypeGetGround(const fxpDataTypeProp& aProp, int aRounding)
{
    try {
        // Construction stays inside the try block so that an invalid description ends in the
        // handler and yields 0.
        FXP::DataType type(aProp);
        if (!type.hasStoredInteger()) {
            return FXP::StoredInteger();
        }
        // Saturation matters when zero lies outside the type: unsigned 8-bit with slope 1 and bias
        // 3 would need -3, which clamps to 0 instead of wrapping to 253. A rounding mode outside
        // 0..6 throws here and also yields 0.
        return FXP::DataValue::fromDouble(type, 0.0, FXP::MathMode(aRounding, FXP::OVERFLOW_SATURATE)).stored();
    } catch (const FXP::Error&) {
        return FXP::StoredInteger();
    }
}
