// Fraction corrections of the dot product and the reciprocal, the magnitude-and-angle table
// type, and the description helpers.
#include "fxp/DataTypeRule.hpp"

#include <cmath>

namespace FXP {

namespace {

// Scaled double fails this test, so the dot product gives it kind 0, while the reciprocal rule
// below does take scaled doubles into account.
bool isFixedPoint(const fxpDataTypeProp& aProp) { return aProp.kind == FXP_KIND_FIXPT; }

}  // namespace

const char* DataTypeRule::dotProductFractionCorrection(bool /*aYIsComplex*/, const fxpDataTypeProp& aY,
                                                       const fxpDataTypeProp& aU1, const fxpDataTypeProp& aU2,
                                                       FractionCorrection& aCorrection, fxpDataTypeProp& aValueType)
{
    // Both outputs are reset first, so every early return leaves kind 0 and a default value type.
    aCorrection = FractionCorrection();
    aValueType = fxpDataTypeProp();
    const fxpDataTypeProp* all[] = {&aY, &aU1, &aU2};
    for (const fxpDataTypeProp* p : all) {
        // This loop ends before biases are looked at: one operand that is not fixed point means no
        // correction, even if another has a bias.
        if (!isFixedPoint(*p)) {
            return nullptr;
        }
    }
    for (const fxpDataTypeProp* p : all) {
        if (p->bias != 0.0) {
            return "the dot product of fixed-point types with a bias has no fraction correction";
        }
    }
    if (aY.slopeAdjustmentFactor == 1.0 && aU1.slopeAdjustmentFactor == 1.0 && aU2.slopeAdjustmentFactor == 1.0) {
        return nullptr;
    }
    double factor = aU1.slopeAdjustmentFactor * aU2.slopeAdjustmentFactor / aY.slopeAdjustmentFactor;
    // The negated comparison also catches NaN, and ilogb below needs a finite factor above zero.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        return "the slope adjustments of the dot product give no finite factor";
    }
    // 32 significant bits: the stored value lies in [2^31, 2^32).
    int exponent = std::ilogb(factor) - 31;
    // Adjustments 1.5 and 1.5 into 1 give 2.25, so the exponent is -30 and the stored value 2.25 *
    // 2^30 = 2415919104.
    double stored = std::round(std::ldexp(factor, -exponent));
    // Rounding can carry up to 2^32, which 32 bits cannot hold; halving it and raising the
    // exponent keeps the factor the same.
    if (stored >= std::ldexp(1.0, 32)) {
        stored = std::ldexp(stored, -1);
        ++exponent;
    }
    aCorrection.kind = 3;
    aCorrection.storedValue = static_cast<int64_t>(stored);
    aValueType = fxpDataTypeProp::fixpt(false, 32, exponent);
    return nullptr;
}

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
    // A 16-bit angle gives exponent -15 and the range [-1, 1), enough for pi/4. The cast comes
    // before the minus because negating an unsigned length would wrap.
    aTable = fxpDataTypeProp::fixpt(true, wordLength, -static_cast<int>(wordLength) + 1);
    return nullptr;
}

const char* DataTypeRule::getFractionCorrectionForReciprocal(bool, const fxpDataTypeProp& aU, const fxpDataTypeProp& aY,
                                                             FractionCorrection& aCorrection, fxpDataTypeProp& aValueType)
{
    aCorrection = FractionCorrection();
    if (!aU.isFixptOrScaledDouble() || !aY.isFixptOrScaledDouble() ||
        (aU.slopeAdjustmentFactor == 1.0 && aY.slopeAdjustmentFactor == 1.0)) {
        return nullptr;
    }
    // Reached only when some slope adjustment differs from 1, so biased binary-point types have
    // already returned without error.
    if (aU.bias != 0.0 || aY.bias != 0.0) {
        return "a reciprocal of types with both a slope adjustment and a bias has no fraction correction";
    }
    // The factor m 2^e with m in [2^31, 2^32).
    int exponent = 0;
    // frexp gives a mantissa in [0.5, 1). Adjustments 1.5 and 1 give 0.6667 with exponent 0, hence
    // stored 2863311531 and fixed exponent -32.
    double mantissa = std::frexp(1.0 / (aU.slopeAdjustmentFactor * aY.slopeAdjustmentFactor), &exponent);
    int64_t stored = static_cast<int64_t>(std::llround(std::ldexp(mantissa, 32)));
    int fixedExponent = exponent - 32;
    // A mantissa just below 1 can round up to 2^32, one bit too wide, so a power of two moves into
    // the exponent.
    if (stored == (int64_t(1) << 32)) {
        stored >>= 1;
        ++fixedExponent;
    }
    aCorrection.kind = 3;
    aCorrection.storedValue = stored;
    aValueType = fxpDataTypeProp::fixpt(false, 32, fixedExponent);
    return nullptr;
}

}  // namespace FXP

void fxpSlopeNormalize(fxpDataTypeProp* aProp)
{
    // Zero, negative, NaN and infinite adjustments have no usable binary exponent and stay
    // untouched.
    if (aProp == nullptr || !aProp->isFixptOrScaledDouble() || !(aProp->slopeAdjustmentFactor > 0.0) ||
        !std::isfinite(aProp->slopeAdjustmentFactor)) {
        return;
    }
    // Adjustment 6 with exponent -3 becomes 1.5 with exponent -1; the slope is 0.75 both times.
    int shift = std::ilogb(aProp->slopeAdjustmentFactor);
    aProp->slopeAdjustmentFactor = std::ldexp(aProp->slopeAdjustmentFactor, -shift);
    aProp->fixedExponent += shift;
}

double fxpScGetRealWorldValue(int64_t aStored, const fxpDataTypeProp& aProp)
{
    double slope = std::ldexp(aProp.slopeAdjustmentFactor, aProp.fixedExponent);
    return slope * static_cast<double>(aStored) + aProp.bias;
}
