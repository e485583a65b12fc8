// Validation, ranges and names of data types.
#include "fxp/DataType.hpp"

#include <cmath>
#include <cstdio>

#include "fxp/Errors.hpp"
#include "fxp/internal/Bits128.hpp"

namespace FXP {

namespace {
// Runs before any field is stored or used. The constructor's range computation relies on it: a
// word length of 0 would wrap around in wl - 1.
void checkScaling(const fxpDataTypeProp& aProp)
{
    if (aProp.wordLength < 1 || aProp.wordLength > DataType::MAX_WORD_LENGTH) {
        throw InvalidDataType("word length " + std::to_string(aProp.wordLength) + " is not in 1..128");
    }
    if (aProp.fixedExponent < -DataType::MAX_ABS_FIXED_EXPONENT ||
        aProp.fixedExponent > DataType::MAX_ABS_FIXED_EXPONENT) {
        throw InvalidDataType("fixed exponent " + std::to_string(aProp.fixedExponent) +
                              " is outside -16384..16384");
    }
    // isfinite rejects NaN and the infinities; the second test rejects zero and negative factors.
    if (!std::isfinite(aProp.slopeAdjustmentFactor) || !(aProp.slopeAdjustmentFactor > 0.0)) {
        throw InvalidDataType("slope adjustment factor must be finite and positive");
    }
    if (!std::isfinite(aProp.bias)) {
        throw InvalidDataType("bias must be finite");
    }
}

std::string shortNumber(double aValue)
{
    char text[32];
    // Seventeen significant digits are enough to read the same double back, so 0.1 prints as
    // 0.10000000000000001. The longest result, with sign, point and a three-digit exponent, fits
    // in the 32 characters.
    std::snprintf(text, sizeof(text), "%.17g", aValue);
    return text;
}

// The first call builds all four constants, whichever kind is asked for. Only the kind is looked
// at, so a fixed-point or scaled-double description yields the default type whatever its scaling.
const DataType& commonType(const fxpDataTypeProp& aProp)
{
    // Built through the constructor that takes a description. The default constructor calls this
    // function, so using it here would re-enter the initialisation of this same static.
    static const DataType defaultType{fxpDataTypeProp()};
    static const DataType doubleType{fxpDataTypeProp::doubleProp()};
    static const DataType singleType{fxpDataTypeProp::singleProp()};
    static const DataType booleanType{fxpDataTypeProp::booleanProp()};
    switch (aProp.kind) {
    case FXP_KIND_DOUBLE:
        return doubleType;
    case FXP_KIND_SINGLE:
        return singleType;
    case FXP_KIND_BOOLEAN:
        return booleanType;
    default:
        return defaultType;
    }
}

}  // namespace

// The common types are validated once; copies of a DataType are cheap.
DataType::DataType() : DataType(commonType(fxpDataTypeProp())) {}

DataType::DataType(const fxpDataTypeProp& aProp)
{
    switch (aProp.kind) {
    case FXP_KIND_FIXPT:
    case FXP_KIND_SCALED_DOUBLE:
        checkScaling(aProp);
        fProp = aProp;
        break;
    // The caller's other fields are dropped unchecked, so a double description with word length 0
    // is accepted, and all double types compare equal.
    case FXP_KIND_DOUBLE:
        fProp = fxpDataTypeProp::doubleProp();
        break;
    case FXP_KIND_SINGLE:
        fProp = fxpDataTypeProp::singleProp();
        break;
    case FXP_KIND_BOOLEAN:
        fProp = fxpDataTypeProp::booleanProp();
        break;
    default:
        throw InvalidDataType("kind " + std::to_string(aProp.kind) + " is not in 0..4");
    }
    // Double and single skip this and keep both bounds at 0.
    if (isFixptOrScaledDouble() || isBoolean()) {
        unsigned wl = fProp.wordLength;
        if (fProp.isSigned) {
            // For signed 8 bits the maximum is lowMask(7) = 127, and its complement is the 128-bit
            // two's complement pattern of -128. At word length 1 the mask is 0, which gives the
            // range -1..0.
            fMaxBits = internal::lowMask(wl - 1);
            fMinBits = ~fMaxBits;
        } else {
            fMaxBits = internal::lowMask(wl);
            fMinBits = 0;
        }
    }
    // Splitting once here gives later exact arithmetic integer factors: a slope of 1.5 becomes
    // mantissa 3 and exponent -1.
    internal::DoubleParts slope = internal::splitDouble(fProp.slopeAdjustmentFactor);
    internal::DoubleParts bias = internal::splitDouble(fProp.bias);
    fSlopeMantissa = slope.mantissa;
    fSlopeExponent = slope.exponent;
    fBiasMantissa = bias.mantissa;
    fBiasExponent = bias.exponent;
    // Computed last because it reads the settled fProp. Scaled doubles and booleans are never
    // fast, even with a small word and plain scaling.
    fFast = isFixedPoint() && isBinaryPointScaled() && fProp.wordLength <= 64;
}

DataType DataType::fixpt(bool aSigned, unsigned aWordLength, int aFixedExponent, double aSlopeAdjustment,
                         double aBias)
{
    // Goes through the checking constructor, so bad arguments throw InvalidDataType here as well.
    return DataType(fxpDataTypeProp::fixpt(aSigned, aWordLength, aFixedExponent, aSlopeAdjustment, aBias));
}

DataType DataType::scaledDouble(bool aSigned, unsigned aWordLength, int aFixedExponent, double aSlopeAdjustment,
                                double aBias)
{
    return DataType(fxpDataTypeProp::scaledDouble(aSigned, aWordLength, aFixedExponent, aSlopeAdjustment, aBias));
}

DataType DataType::intT(bool aSigned, unsigned aWordLength) { return fixpt(aSigned, aWordLength); }
DataType DataType::doubleT() { return commonType(fxpDataTypeProp::doubleProp()); }
DataType DataType::singleT() { return commonType(fxpDataTypeProp::singleProp()); }
DataType DataType::booleanT() { return commonType(fxpDataTypeProp::booleanProp()); }

std::string DataType::toString() const
{
    switch (kind()) {
    case FXP_KIND_DOUBLE:
        return "double";
    case FXP_KIND_SINGLE:
        return "single";
    case FXP_KIND_BOOLEAN:
        return "boolean";
    default:
        break;
    }
    // Only fixed point and scaled double get this far. Slope and bias are added only when they
    // differ from 1 and 0, so an unsigned 12-bit scaled double with exponent 4 and slope 3 reads
    // "scaled<u,12,4,slope=3>".
    std::string text = isFixedPoint() ? "fixpt<" : "scaled<";
    text += isSigned() ? "s," : "u,";
    text += std::to_string(wordLength()) + "," + std::to_string(fixedExponent());
    if (slopeAdjustmentFactor() != 1.0) {
        text += ",slope=" + shortNumber(slopeAdjustmentFactor());
    }
    if (bias() != 0.0) {
        text += ",bias=" + shortNumber(bias());
    }
    return text + ">";
}

std::ostream& operator<<(std::ostream& aOut, const DataType& aType) { return aOut << aType.toString(); }

}  // namespace FXP
