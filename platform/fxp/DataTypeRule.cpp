// Type rules of fixed-point operations.
#include "fxp/DataTypeRule.hpp"

#include <cmath>

namespace FXP {

const char* DataTypeRule::GetMagAng2CmpxLutDTypeProp(const fxpDataTypeProp& aAngle, fxpDataTypeProp& aTable) const
{
    if (aAngle.isDouble() || aAngle.isSingle()) {
        aTable = aAngle;
        return nullptr;
    }
    if (aAngle.isScaledDouble()) {
        aTable = fxpDataTypeProp::doubleProp();
        return nullptr;
    }
    if (!aAngle.isFixedPoint()) {
        return "the angle of a magnitude-and-angle conversion is not a number";
    }
    unsigned wordLength = aAngle.wordLength < 2 ? 2 : aAngle.wordLength;
    aTable = fxpDataTypeProp::fixpt(true, wordLength, -static_cast<int>(wordLength) + 1);
    return nullptr;
}

const char* DataTypeRule::getFractionCorrectionForReciprocal(bool, const fxpDataTypeProp& aU, const fxpDataTypeProp& aY,
                                                             FractionCorrection& aCorrection)
{
    aCorrection = FractionCorrection();
    if (!aU.isFixptOrScaledDouble() || !aY.isFixptOrScaledDouble()) {
        return nullptr;
    }
    double factor = 1.0 / (aU.slopeAdjustmentFactor * aY.slopeAdjustmentFactor);
    if (aU.slopeAdjustmentFactor == 1.0 && aY.slopeAdjustmentFactor == 1.0) {
        return nullptr;
    }
    if (aU.bias != 0.0 || aY.bias != 0.0) {
        return "a reciprocal of types with both a slope adjustment and a bias has no fraction correction";
    }
    // factor = m * 2^e with m in [2^31, 2^32).
    int exponent = 0;
    double mantissa = std::frexp(factor, &exponent);
    int64_t stored = static_cast<int64_t>(std::llround(std::ldexp(mantissa, 32)));
    int fixedExponent = exponent - 32;
    if (stored == (int64_t(1) << 32)) {
        stored >>= 1;
        ++fixedExponent;
    }
    aCorrection.kind = 3;
    aCorrection.storedValue = stored;
    aCorrection.valueType = fxpDataTypeProp::fixpt(false, 32, fixedExponent);
    return nullptr;
}

}  // namespace FXP
