// Exact values m * 2^e with a 128-bit mantissa: the middle path for slopes, biases, floating-point
// operands and words wider than 64 bits whose values are moderate. Each function reports whether
// the result fitted; the caller falls back to the big-number path when it did not. Internal to
// the library.
#pragma once

#include "fxp/DataType.hpp"
#include "fxp/internal/Bits128.hpp"

namespace FXP {
namespace internal {

// mantissa * 2^exponent with |mantissa| < 2^126, so that the sum of two aligned values and the
// negation of any value stay within Int128.
struct Dyadic {
    Int128 mantissa;
    long exponent;
};

constexpr unsigned DYADIC_BITS = 126;

inline bool dyadicAdd(const Dyadic& a, const Dyadic& b, bool aSubtract, Dyadic* aResult)
{
    Int128 bm = aSubtract ? -b.mantissa : b.mantissa;
    if (a.mantissa == 0 || bm == 0) {
        *aResult = a.mantissa == 0 ? Dyadic{bm, b.exponent} : a;
        return true;
    }
    long e = a.exponent < b.exponent ? a.exponent : b.exponent;
    long sa = a.exponent - e;
    long sb = b.exponent - e;
    // Each aligned term below 2^125 keeps the sum below 2^126.
    if (bitLength(magnitude(a.mantissa)) + sa > DYADIC_BITS - 1 || bitLength(magnitude(bm)) + sb > DYADIC_BITS - 1) {
        return false;
    }
    *aResult = {shiftLeft(a.mantissa, static_cast<unsigned>(sa)) + shiftLeft(bm, static_cast<unsigned>(sb)), e};
    return true;
}

inline bool dyadicMul(const Dyadic& a, const Dyadic& b, Dyadic* aResult)
{
    Int128 product = 0;
    if (__builtin_mul_overflow(a.mantissa, b.mantissa, &product) || bitLength(magnitude(product)) > DYADIC_BITS) {
        return false;
    }
    *aResult = {product, a.exponent + b.exponent};
    return true;
}

// The real-world value slope * Q + bias of canonical stored bits of a fixed-point or boolean type.
inline bool dyadicOfStored(const DataType& aType, UInt128 aBits, Dyadic* aResult)
{
    Int128 q = aType.isSigned() ? signedValue(aBits) : static_cast<Int128>(aBits);
    if (!aType.isSigned() && q < 0) {
        return false;  // an unsigned 128-bit value of 2^127 or more
    }
    UInt128 slope = static_cast<UInt128>(aType.slopeMantissa());
    if (aType.wordLength() > 64 && bitLength(magnitude(q)) + bitLength(slope) > DYADIC_BITS) {
        return false;  // within 64 bits |Q| <= 2^64 and the slope mantissa < 2^53 always fit
    }
    Dyadic scaled{q * aType.slopeMantissa(), static_cast<long>(aType.slopeExponent()) + aType.fixedExponent()};
    if (aType.biasMantissa() == 0) {
        *aResult = scaled;
        return true;
    }
    return dyadicAdd(scaled, Dyadic{aType.biasMantissa(), aType.biasExponent()}, false, aResult);
}

inline Dyadic dyadicOfDouble(double aFinite)
{
    DoubleParts p = splitDouble(aFinite);
    return {p.mantissa, p.exponent};
}

// Applies the overflow mode to an exact integer |aValue| < 2^127 for a fixed-point type.
inline UInt128 fitStored(Int128 aValue, const DataType& aType, int aOverflow)
{
    bool above = false;
    bool below = false;
    if (aType.wordLength() <= 64) {
        above = aValue > signedValue(aType.maxStoredBits());
        below = aValue < signedValue(aType.minStoredBits());
    } else {
        StoredInteger value(aValue);
        above = value > aType.maxStored();
        below = value < aType.minStored();
    }
    if (above || below) {
        if (aOverflow == OVERFLOW_SATURATE) {
            return above ? aType.maxStoredBits() : aType.minStoredBits();
        }
        return normaliseBits(static_cast<UInt128>(aValue), aType.wordLength(), aType.isSigned());
    }
    return static_cast<UInt128>(aValue);
}

// n / d rounded and fitted, for |n| < 2^127 and 0 < d <= 2^127.
inline UInt128 roundQuotientAndFit(Int128 aNumerator, UInt128 aDenominator, const DataType& aType, int aRounding,
                                   int aOverflow)
{
    UInt128 num = magnitude(aNumerator);
    UInt128 qm = 0;
    UInt128 rm = 0;
    if ((num >> 64) == 0 && (aDenominator >> 64) == 0) {
        qm = static_cast<uint64_t>(num) / static_cast<uint64_t>(aDenominator);
        rm = static_cast<uint64_t>(num) % static_cast<uint64_t>(aDenominator);
    } else {
        qm = num / aDenominator;
        rm = num % aDenominator;
    }
    Int128 q = static_cast<Int128>(qm);
    UInt128 r = rm;
    if (aNumerator < 0) {
        // Floor of -(qm + rm/d).
        q = -q;
        if (rm != 0) {
            q -= 1;
            r = aDenominator - rm;
        }
    }
    return fitStored(roundFloorQuotient(q, r, aDenominator, aRounding), aType, aOverflow);
}

// round(aNumerator * 2^aShift / aDivisor), aDivisor > 0 with at most 127 bits, into aType.
inline bool quantiseScaledQuotient(Int128 aNumerator, long aShift, UInt128 aDivisor, const DataType& aType,
                                   int aRounding, int aOverflow, UInt128* aBits)
{
    if (aNumerator == 0) {
        *aBits = fitStored(0, aType, aOverflow);
        return true;
    }
    if (aShift >= 0) {
        if (bitLength(magnitude(aNumerator)) + aShift > DYADIC_BITS) {
            return false;  // the quotient's low bits matter for wrapping: left to the big numbers
        }
        aNumerator = shiftLeft(aNumerator, static_cast<unsigned>(aShift));
    } else if (bitLength(aDivisor) - aShift <= 127) {
        aDivisor <<= -aShift;
    } else {
        // |quotient| < 2^126 / 2^127 = 1/2: only the sign matters, so ±1/4 rounds the same way.
        aNumerator = aNumerator < 0 ? -1 : 1;
        aDivisor = 4;
    }
    *aBits = roundQuotientAndFit(aNumerator, aDivisor, aType, aRounding, aOverflow);
    return true;
}

// Q = round((x - bias) / slope) into a fixed-point type.
inline bool quantiseDyadic(const Dyadic& aValue, const DataType& aType, int aRounding, int aOverflow, UInt128* aBits)
{
    Dyadic x = aValue;
    if (aType.biasMantissa() != 0 &&
        !dyadicAdd(aValue, Dyadic{aType.biasMantissa(), aType.biasExponent()}, true, &x)) {
        return false;
    }
    long shift = x.exponent - aType.slopeExponent() - aType.fixedExponent();
    return quantiseScaledQuotient(x.mantissa, shift, static_cast<UInt128>(aType.slopeMantissa()), aType, aRounding,
                                  aOverflow, aBits);
}

// Q = round((a / b - bias) / slope) = round((a - bias * b) / (b * slope)) into a fixed-point type;
// b nonzero.
inline bool quantiseDyadicQuotient(const Dyadic& a, const Dyadic& b, const DataType& aType, int aRounding,
                                   int aOverflow, UInt128* aBits)
{
    Dyadic numerator = a;
    if (aType.biasMantissa() != 0) {
        Dyadic biasTimesB{0, 0};
        if (!dyadicMul(Dyadic{aType.biasMantissa(), aType.biasExponent()}, b, &biasTimesB) ||
            !dyadicAdd(a, biasTimesB, true, &numerator)) {
            return false;
        }
    }
    UInt128 divisor = magnitude(b.mantissa);
    UInt128 slope = static_cast<UInt128>(aType.slopeMantissa());
    if (bitLength(divisor) + bitLength(slope) > 127) {
        return false;
    }
    divisor *= slope;
    Int128 signedNumerator = b.mantissa < 0 ? -numerator.mantissa : numerator.mantissa;
    long shift = numerator.exponent - b.exponent - aType.slopeExponent() - aType.fixedExponent();
    return quantiseScaledQuotient(signedNumerator, shift, divisor, aType, aRounding, aOverflow, aBits);
}

}  // namespace internal
}  // namespace FXP
