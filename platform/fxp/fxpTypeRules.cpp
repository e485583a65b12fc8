// Type rules of the reciprocal family.
#include "fxp/fxpTypeRules.hpp"

#include <cmath>

#include "fxp/DataType.hpp"
#include "fxp/DataValue.hpp"
#include "fxp/MathMode.hpp"

// Derives the types and constants with which reciprocals and square-root iterations run on stored
// integers, converts between doubles and stored integers, and predicts overflow of a cast. For a
// reciprocal, fxpReciprocalTypesRemoveBias comes first and its two results feed
// fxpReciprocalTypesRemoveSlope, which rejects types that still have a bias. The functions
// returning text give null on success, and their type outputs count only then. No state is kept
// between calls.
const char* fxpNormalizationAssignment(const fxpBlockProperties&, const fxpDataTypeProp& aInput,
                                       fxpDataTypeProp* aNormalized, int* aShift, FXP_FLAGS::NormBranch* aBranch)
{
    *aBranch = FXP_FLAGS::UNDEFINED;
    if (!aInput.isFixedPoint() || !aInput.isUnitSlopeAdjustmentFactorZeroBias() || !aInput.isSigned ||
        aInput.wordLength < 2) {
        return "the normalisation takes signed binary-point fixed point of two bits or more";
    }
    int wordLength = static_cast<int>(aInput.wordLength);
    // The stored integer is reinterpreted, not changed, so the exponent difference must equal 2 *
    // aShift. For 16 bits at exponent -8 the difference to -16 is 8 and aShift is 4; at exponent
    // -7 it is 9, so the type moves to -15 and aShift is again 4.
    int exponent = -wordLength;
    // An odd difference takes the coarser exponent: the normalised type must also hold the
    // values of [0.25, 1) that a positive u is brought into by shifts of two bits.
    if ((aInput.fixedExponent - exponent) % 2 != 0) {
        ++exponent;
    }
    *aNormalized = fxpDataTypeProp::fixpt(false, aInput.wordLength, exponent);
    *aShift = (aInput.fixedExponent - exponent) / 2;
    *aBranch = FXP_FLAGS::BRANCH_0;
    return nullptr;
}

namespace {

// The unbiased type at aProp's slope, or a finer power of two when the bias is no multiple of
// it, that holds every real-world value of aProp (bias included) exactly; false when that needs
// more than 128 bits.
bool unbiased(const fxpDataTypeProp& aProp, fxpDataTypeProp* aOut)
{
    *aOut = aProp;
    if (aProp.bias == 0.0) {
        return true;
    }
    // The slope of the biased type, used for its range; step below is the slope of the result,
    // which may be finer.
    double slope = std::ldexp(aProp.slopeAdjustmentFactor, aProp.fixedExponent);
    if (aProp.slopeAdjustmentFactor == 1.0) {
        int exponent = aProp.fixedExponent;
        // Lowers the exponent until the bias is a whole number of steps: bias 0.5 at exponent 0
        // ends at -1. A finite double is a multiple of 2^-1074, so the bound of -1100 does not cut
        // the search short.
        while (exponent > -1100 && std::ldexp(aProp.bias, -exponent) != std::trunc(std::ldexp(aProp.bias, -exponent))) {
            --exponent;
        }
        aOut->fixedExponent = exponent;
    }
    double step = std::ldexp(aOut->slopeAdjustmentFactor, aOut->fixedExponent);
    double lo = aProp.bias + slope * (aProp.isSigned ? -std::ldexp(1.0, static_cast<int>(aProp.wordLength) - 1) : 0.0);
    double hi = aProp.bias + slope * (std::ldexp(1.0, static_cast<int>(aProp.wordLength) - (aProp.isSigned ? 1 : 0)) - 1);
    // The added 1 leaves room for a bias that falls between two steps. Unsigned 8 bits with slope
    // 1 and bias -10 span [-10, 245]: the magnitude is 246, which takes 8 bits plus a sign bit.
    double magnitude = std::max(std::fabs(lo), std::fabs(hi)) / step + 1;
    // The sign follows the shifted range, not the input type: signed 8 bits with bias 128 start at
    // 0 and become unsigned.
    bool isSigned = lo < 0;
    int bits = static_cast<int>(std::ceil(std::log2(magnitude + 1))) + (isSigned ? 1 : 0);
    if (bits > 128) {
        return false;
    }
    aOut->isSigned = isSigned;
    aOut->wordLength = static_cast<unsigned>(bits < 1 ? 1 : bits);
    aOut->bias = 0.0;
    return true;
}

}  // namespace

const char* fxpReciprocalTypesRemoveBias(const fxpBlockProperties&, const fxpDataTypeProp& aY, const fxpDataTypeProp& aU,
                                         fxpDataTypeProp* aTb, fxpDataTypeProp* aTa)
{
    if (!aY.isFixedPoint() || !aU.isFixedPoint()) {
        return "the reciprocal type rules take fixed point";
    }
    // aTa is not written when aY already fails.
    if (!unbiased(aY, aTb) || !unbiased(aU, aTa)) {
        return "an unbiased type of the reciprocal needs more than 128 bits";
    }
    return nullptr;
}

const char* fxpReciprocalTypesRemoveSlope(const fxpBlockProperties&, const fxpDataTypeProp& aTb,
                                          const fxpDataTypeProp& aTa, fxpDataTypeProp* aTq, fxpDataTypeProp* aTd,
                                          fxpDataTypeProp* aTn, double* aNumerator)
{
    if (!aTb.isFixedPoint() || !aTa.isFixedPoint() || !aTb.isUnitSlopeAdjustmentFactorZeroBias() ||
        !aTa.isUnitSlopeAdjustmentFactorZeroBias()) {
        return "the reciprocal's quotient takes binary-point fixed point";
    }
    // From Qb * 2^Eb = 1 / (Qa * 2^Ea) follows Qb = 2^(-Ea-Eb) / Qa. With Ea = -8 and Eb = -10 the
    // numerator is 2^18; u = 2 is stored as 512, and 2^18 / 512 = 512 reads as 0.5 in y's type.
    int exponent = -aTa.fixedExponent - aTb.fixedExponent;
    // Within this limit the numerator below is a finite, nonzero double.
    if (std::abs(exponent) > 1000) {
        return "the reciprocal's numerator is out of the range of a double";
    }
    *aTq = fxpDataTypeProp::fixpt(aTb.isSigned, aTb.wordLength, 0);
    *aTd = fxpDataTypeProp::fixpt(aTa.isSigned, aTa.wordLength, 0);
    *aTn = fxpDataTypeProp::fixpt(false, 1, exponent);
    *aNumerator = std::ldexp(1.0, exponent);
    return nullptr;
}

int64_t fhpConvertRwvDbl2Fat(const fxpBlockProperties&, double aValue, const fxpDataTypeProp& aProp, int aRoundNearest,
                             int aWrap)
{
    // For an unsigned 8-bit integer type, 2.7 gives 3 to nearest and 2 by floor; 300 saturates to
    // 255 or wraps to 44.
    FXP::MathMode mode(aRoundNearest == 1 ? FXP::ROUND_NEAREST : FXP::ROUND_FLOOR,
                       aWrap == 0 ? FXP::OVERFLOW_SATURATE : FXP::OVERFLOW_WRAP);
    return FXP::DataValue::fromDouble(FXP::DataType(aProp), aValue, mode).toCompact();
}

double fhpConvertFat2RwvDbl(int64_t aStored, const fxpDataTypeProp& aProp)
{
    return FXP::DataValue::fromCompact(FXP::DataType(aProp), aStored).toDouble();
}

bool fxpDetermineLookupndIndexOnly(int aInterpMethod, int /*aExtrapMethod*/)
{
    return aInterpMethod == 2 || aInterpMethod == 3;
}

namespace {

// The real-world extremes of a fixed-point or scaled-double description.
void realRange(const fxpDataTypeProp& aProp, long double& aMin, long double& aMax)
{
    long double slope = std::ldexp(static_cast<long double>(aProp.slopeAdjustmentFactor), aProp.fixedExponent);
    unsigned magnitudeBits = aProp.wordLength - (aProp.isSigned ? 1 : 0);
    long double maxStored = std::ldexp(1.0L, static_cast<int>(magnitudeBits)) - 1.0L;
    long double minStored = aProp.isSigned ? -std::ldexp(1.0L, static_cast<int>(magnitudeBits)) : 0.0L;
    // Signed 8 bits at exponent -4 with bias 1 span [-7, 8.9375].
    aMin = minStored * slope + aProp.bias;
    aMax = maxStored * slope + aProp.bias;
}

long double roundedStored(long double aValue, const fxpDataTypeProp& aTo, int aRounding)
{
    long double slope = std::ldexp(static_cast<long double>(aTo.slopeAdjustmentFactor), aTo.fixedExponent);
    // The result is not clamped to aTo's stored range, since the caller looks for exactly that
    // excess. The modes part at ties: -2.5 gives -3 for 5 and the default floor, but -2 for 0, 1
    // and 2; mode 6 follows the current floating-point rounding mode, by default ties to even.
    long double q = (aValue - aTo.bias) / slope;
    switch (aRounding) {
    case 0: return std::trunc(q);
    case 2: return std::ceil(q);
    case 1: return std::floor(q + 0.5L);
    case 5: return std::round(q);
    case 6: return std::nearbyint(q);
    default: return std::floor(q);
    }
}

}  // namespace

bool fxpRadixCastMayOverflow(const fxpDataTypeProp& aTo, const fxpDataTypeProp& aFrom, int aRounding, bool /*aSaturate*/)
{
    // Tested before aFrom, so a cast between two floating types also answers false.
    if (aTo.isDouble() || aTo.isSingle()) {
        return false;
    }
    if (!aFrom.isFixptOrScaledDouble() && !aFrom.isBoolean()) {
        return true;
    }
    if (!aTo.isFixptOrScaledDouble()) {
        return true;
    }
    long double fromMin = 0;
    long double fromMax = 1;
    if (!aFrom.isBoolean()) {
        realRange(aFrom, fromMin, fromMax);
    }
    unsigned magnitudeBits = aTo.wordLength - (aTo.isSigned ? 1 : 0);
    long double maxStored = std::ldexp(1.0L, static_cast<int>(magnitudeBits)) - 1.0L;
    long double minStored = aTo.isSigned ? -std::ldexp(1.0L, static_cast<int>(magnitudeBits)) : 0.0L;
    // Rounding preserves order, so testing the two extremes covers the values between them.
    // Unsigned 8 bits at exponent -4 reach 15.9375: into 4 unsigned integer bits floor gives 15,
    // which fits, while nearest gives 16, which overflows.
    return roundedStored(fromMax, aTo, aRounding) > maxStored || roundedStored(fromMin, aTo, aRounding) < minStored;
}
