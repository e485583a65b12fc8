// 128-bit integer helpers of the fast path: masks, bit lengths, sign handling and rounding of a
// floor quotient. Internal to the library.
#pragma once

#include <cmath>

#include "fxp/MathMode.hpp"
#include "fxp/StoredInteger.hpp"

namespace FXP {
namespace internal {

// A finite double as mantissa * 2^exponent with the mantissa odd (or 0).
struct DoubleParts {
    int64_t mantissa;
    int exponent;
};

inline DoubleParts splitDouble(double aFinite)
{
    if (aFinite == 0.0) {
        return {0, 0};
    }
    int exponent = 0;
    double fraction = std::frexp(aFinite, &exponent);
    auto mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
    int zeros = __builtin_ctzll(static_cast<uint64_t>(mantissa));
    return {mantissa / (int64_t(1) << zeros), exponent - 53 + zeros};
}

// The low aWidth bits set, for aWidth in 0..128.
inline UInt128 lowMask(unsigned aWidth)
{
    return aWidth >= 128 ? ~UInt128(0) : (UInt128(1) << aWidth) - 1;
}

// Number of significant bits; 0 for 0.
inline unsigned bitLength(UInt128 aValue)
{
    uint64_t high = static_cast<uint64_t>(aValue >> 64);
    if (high != 0) {
        return 128 - static_cast<unsigned>(__builtin_clzll(high));
    }
    uint64_t low = static_cast<uint64_t>(aValue);
    return low == 0 ? 0 : 64 - static_cast<unsigned>(__builtin_clzll(low));
}

// |aValue| without overflow, also for the most negative value.
inline UInt128 magnitude(Int128 aValue)
{
    UInt128 bits = static_cast<UInt128>(aValue);
    return aValue < 0 ? -bits : bits;
}

// aValue * 2^aShift computed on the bits, so that negative values are no undefined behaviour;
// the caller makes sure the result fits. aShift < 128.
inline Int128 shiftLeft(Int128 aValue, unsigned aShift)
{
    return static_cast<Int128>(static_cast<UInt128>(aValue) << aShift);
}

// The low aWordLength bits of aRaw, sign-extended from bit aWordLength-1 for signed types: the
// canonical form in which stored integers are kept.
inline UInt128 normaliseBits(UInt128 aRaw, unsigned aWordLength, bool aSigned)
{
    if (aWordLength >= 128) {
        return aRaw;
    }
    UInt128 mask = lowMask(aWordLength);
    UInt128 low = aRaw & mask;
    if (aSigned && ((low >> (aWordLength - 1)) & 1) != 0) {
        low |= ~mask;
    }
    return low;
}

// The stored value of canonical bits; for unsigned 128-bit values >= 2^127 use StoredInteger.
inline Int128 signedValue(UInt128 aBits) { return static_cast<Int128>(aBits); }

// aQuotient + aRemainder/aDivisor rounded to an integer, where aQuotient is the floor,
// 0 <= aRemainder < aDivisor. aRounding is already resolved (never ROUND_SIMPLEST).
inline Int128 roundFloorQuotient(Int128 aQuotient, UInt128 aRemainder, UInt128 aDivisor, int aRounding)
{
    if (aRemainder == 0) {
        return aQuotient;
    }
    // Comparing the remainder with what is left to the next integer avoids computing 2r.
    UInt128 rest = aDivisor - aRemainder;
    bool up = false;
    switch (aRounding) {
    case ROUND_FLOOR:
        up = false;
        break;
    case ROUND_CEILING:
        up = true;
        break;
    case ROUND_ZERO:
        up = aQuotient < 0;
        break;
    case ROUND_NEAREST:
        up = aRemainder >= rest;
        break;
    case ROUND_ROUND:
        up = aRemainder > rest || (aRemainder == rest && aQuotient >= 0);
        break;
    default:  // ROUND_CONVERGENT
        up = aRemainder > rest || (aRemainder == rest && (aQuotient & 1) != 0);
        break;
    }
    return up ? aQuotient + 1 : aQuotient;
}

// aValue / 2^aShift rounded, aShift >= 1 (any size).
inline Int128 roundShiftRight(Int128 aValue, unsigned aShift, int aRounding)
{
    if (aShift >= 128) {
        // |aValue| / 2^aShift < 1/2: only the sign matters, so ±1/4 rounds the same way.
        aValue = aValue > 0 ? 1 : (aValue < 0 ? -1 : 0);
        aShift = 2;
    }
    Int128 floorQuotient = aValue >> aShift;
    UInt128 remainder = static_cast<UInt128>(aValue) & lowMask(aShift);
    return roundFloorQuotient(floorQuotient, remainder, UInt128(1) << aShift, aRounding);
}

}  // namespace internal
}  // namespace FXP
