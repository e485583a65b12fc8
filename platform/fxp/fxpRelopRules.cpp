// Comparison and difference types of two numeric descriptions.
#include "fxp/fxpRelopRules.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Picks one type for two operands of a comparison or subtraction, and widens types to C word
// lengths. Floating operands are settled first through floatOf. Two fixed-point operands go to
// commonFixpt, which expresses both stored ranges in counts of the finer exponent, lets the
// caller's lambda merge them and sizes the word with bitsFor. The functions share no state beyond
// this cap on word lengths.
constexpr unsigned MAX_WL = 128;

// The stored range of a fixed-point description, as exact doubles of the integer counts
// (lossy only beyond 2^53, where one more bit of word length is harmless).
void storedRange(const fxpDataTypeProp& aProp, double& aMin, double& aMax)
{
    double wl = static_cast<double>(aProp.wordLength);
    aMax = aProp.isSigned ? std::ldexp(1.0, static_cast<int>(wl) - 1) - 1 : std::ldexp(1.0, static_cast<int>(wl)) - 1;
    aMin = aProp.isSigned ? -std::ldexp(1.0, static_cast<int>(wl) - 1) : 0;
}

// Bits that hold every integer of [aMin, aMax] (signed when aMin < 0).
unsigned bitsFor(double aMin, double aMax, bool aSigned)
{
    // The first width that holds both ends wins: [-383, 127] fails at 9 signed bits (-256..255)
    // and passes at 10 (-512..511). At MAX_WL the loop ends without a test, so wider ranges also
    // give 128.
    unsigned bits = 1;
    while (bits < MAX_WL) {
        double hi = aSigned ? std::ldexp(1.0, static_cast<int>(bits) - 1) - 1 : std::ldexp(1.0, static_cast<int>(bits)) - 1;
        double lo = aSigned ? -std::ldexp(1.0, static_cast<int>(bits) - 1) : 0;
        if (aMin >= lo && aMax <= hi) {
            break;
        }
        ++bits;
    }
    return bits;
}

bool isFloatKind(const fxpDataTypeProp& aProp) { return aProp.isDouble() || aProp.isSingle(); }

fxpDataTypeProp floatOf(const fxpDataTypeProp& aA, const fxpDataTypeProp& aB)
{
    // Without a double or scaled double the answer is single, even for two fixed-point types, so
    // callers must find a floating operand first.
    return (aA.isDouble() || aB.isDouble() || aA.isScaledDouble() || aB.isScaledDouble())
               ? fxpDataTypeProp::doubleProp()
               : fxpDataTypeProp::singleProp();
}

// The ranges of aA and aB in counts of 2^e with e the finer exponent; combined by aCombine.
template <class Combine>
fxpDataTypeProp commonFixpt(const fxpDataTypeProp& aA, const fxpDataTypeProp& aB, bool aSigned, Combine aCombine)
{
    int e = std::min(aA.fixedExponent, aB.fixedExponent);
    double aMin, aMax, bMin, bMax;
    storedRange(aA, aMin, aMax);
    storedRange(aB, bMin, bMax);
    // Since e is the minimum, both factors are at least 1 and the counts stay whole. For 8 signed
    // bits at exponent -4 and 8 unsigned bits at -6, sa is 4 and sb is 1: the ranges [-512, 508]
    // and [0, 255] need 10 signed bits to compare, 11 to subtract.
    double sa = std::ldexp(1.0, aA.fixedExponent - e);
    double sb = std::ldexp(1.0, aB.fixedExponent - e);
    double lo, hi;
    aCombine(aMin * sa, aMax * sa, bMin * sb, bMax * sb, lo, hi);
    fxpDataTypeProp result = fxpDataTypeProp::fixpt(aSigned || lo < 0, bitsFor(lo, hi, aSigned || lo < 0), e,
                                                    aA.hasSameSlopeAdjustmentFactor(aB) ? aA.slopeAdjustmentFactor : 1.0);
    return result;
}

}  // namespace

fxpDataTypeProp fxpCalculatePrelookupSubtractionType(const fxpBlockProperties&, const fxpDataTypeProp& aA,
                                                     const fxpDataTypeProp& aB)
{
    if (isFloatKind(aA) || isFloatKind(aB) || aA.isScaledDouble() || aB.isScaledDouble()) {
        return floatOf(aA, aB);
    }
    return commonFixpt(aA, aB, true, [](double aLo, double aHi, double bLo, double bHi, double& lo, double& hi) {
        // Opposite ends give the extremes: two unsigned 8-bit types reach [-255, 255], hence 9
        // signed bits.
        lo = aLo - bHi;
        hi = aHi - bLo;
    });
}

fxpRelopDataTypeOptions getMaxPrecisionDataTypeOptions() { return fxpRelopDataTypeOptions(); }

fxpDataTypeProp fxpSelectRelopDataType(const fxpBlockProperties&, const fxpDataTypeProp& aA, const fxpDataTypeProp& aB,
                                       const fxpRelopDataTypeOptions&)
{
    if (isFloatKind(aA) || isFloatKind(aB) || aA.isScaledDouble() || aB.isScaledDouble()) {
        return floatOf(aA, aB);
    }
    return commonFixpt(aA, aB, aA.isSigned || aB.isSigned,
                       [](double aLo, double aHi, double bLo, double bHi, double& lo, double& hi) {
                           lo = std::min(aLo, bLo);
                           hi = std::max(aHi, bHi);
                       });
}

fxpDataTypeProp fxpPromoteToDeploymentInt(const fxpBlockProperties& aProperties, const fxpDataTypeProp& aProp)
{
    fxpDataTypeProp result = aProp;
    unsigned intBits = static_cast<unsigned>(aProperties.prodHardware.bitsPerInt);
    // Sign and scaling stay, so a stored integer keeps its real-world value in the wider word.
    if (aProp.isFixedPoint() && aProp.wordLength < intBits) {
        result.wordLength = intBits;
    }
    return result;
}

fxpDataTypeProp fxpPromoteToDeploymentIntOrBiggerWL(const fxpBlockProperties& aProperties,
                                                    const fxpDataTypeProp& aProp)
{
    fxpDataTypeProp result = fxpPromoteToDeploymentInt(aProperties, aProp);
    if (result.isFixedPoint()) {
        // Doubling from 8 rounds up to a power of two: 33 bits become 64, and 65 become 128.
        unsigned container = 8;
        while (container < result.wordLength && container < MAX_WL) {
            container *= 2;
        }
        result.wordLength = container;
    }
    return result;
}

bool fxpDataTypeFitsInFloatSingle(const fxpDataTypeProp& aProp)
{
    if (aProp.isSingle()) {
        return true;
    }
    if (!aProp.isFixptOrScaledDouble() || aProp.slopeAdjustmentFactor != 1.0) {
        return false;
    }
    // The sign bit does not count because the most negative value is a power of two: 25 signed
    // bits pass, as -2^24 is a single. The exponent limits below keep the last bit at 2^-126 or
    // above and the largest value under 2^127.
    unsigned magnitudeBits = aProp.isSigned ? aProp.wordLength - 1 : aProp.wordLength;
    return magnitudeBits <= 24 && aProp.fixedExponent >= -126 && aProp.fixedExponent + static_cast<int>(aProp.wordLength) <= 127;
}
