// The exact path: big-integer arithmetic on real-world values, quantisation and correct rounding.
#include "fxp/internal/ExactValue.hpp"

#include <algorithm>
#include <cmath>

namespace FXP {
namespace internal {

namespace {
// Carries fixed-point values as big-integer fractions times a power of two, so adding, multiplying
// and dividing lose nothing and rounding happens in a single step at the end. Stored bits, doubles
// and integers are turned into ExactValue, combined by the exact functions, and leave either
// through quantiseExact as stored bits or through exactToDouble and exactToFloat. The binary exits
// share one path: the magnitude is cut to 120 bits plus a sticky bit, rounded by roundToPrecision
// and scaled by ldexp. Throughout, the denominator must stay positive, because sign tests and the
// floor correction look at the numerator alone.
constexpr int DOUBLE_PRECISION = 53;
constexpr long DOUBLE_MIN_EXPONENT = -1074;
constexpr int SINGLE_PRECISION = 24;
constexpr long SINGLE_MIN_EXPONENT = -149;
// ldexp overflows to infinity well before this; clamping keeps the int argument in range.
constexpr long LDEXP_CLAMP = 4000;

// Only the upper side needs a clamp: roundToPrecision never returns an exponent below the minimum
// it was given, -1074 or -149 here.
int clampExponent(long aExponent) { return static_cast<int>(std::min(aExponent, LDEXP_CLAMP)); }

// Reduces |aValue| to at most 120 significant bits, folding the dropped bits into a sticky
// least significant bit; far below the rounding position of a double, so rounding is unchanged.
void reduceToSticky(const BigInt& aValue, UInt128* aMagnitude, long* aExponent)
{
    BigInt mag = abs(aValue);
    // msb has no answer for zero, so both callers return before coming here with a zero numerator.
    long length = static_cast<long>(msb(mag)) + 1;
    if (length > 120) {
        long drop = length - 120;
        // The lowest set bit lies below the cut exactly when a one is dropped. With 130 bits, drop
        // is 10, and a lowest set bit at position 3 makes the result sticky.
        bool sticky = static_cast<long>(lsb(mag)) < drop;
        mag >>= drop;
        *aExponent += drop;
        *aMagnitude = toUInt128(mag) | (sticky ? 1 : 0);
    } else {
        *aMagnitude = toUInt128(mag);
    }
}

// Shared by add and sub: a + sign * b.
ExactValue exactAddSigned(const ExactValue& a, const ExactValue& b, bool aSubtract)
{
    ExactValue r;
    // Taking the smaller exponent makes both shifts below non-negative, so no bit is lost. For 3 *
    // 2^2 + 1 * 2^-1 the exponent is -1, the left side becomes 24, and the sum 25 * 2^-1 is 12.5.
    r.exp = std::min(a.exp, b.exp);
    bool unitDen = a.den == 1 && b.den == 1;
    BigInt left = unitDen ? a.num : a.num * b.den;
    BigInt right = unitDen ? b.num : b.num * a.den;
    left <<= (a.exp - r.exp);
    right <<= (b.exp - r.exp);
    if (aSubtract) {
        r.num = left - right;
    } else {
        r.num = left + right;
    }
    if (!unitDen) {
        r.den = a.den * b.den;
    }
    return r;
}
}  // namespace

BigInt toBigInt(const StoredInteger& aValue)
{
    // The 128 bits are first read as unsigned, and 2^128 is taken off when the separate sign flag
    // is set. All ones thus gives -1 with the flag and 2^128 - 1 without it.
    UInt128 bits = aValue.bits();
    BigInt r = static_cast<uint64_t>(bits >> 64);
    r <<= 64;
    r += static_cast<uint64_t>(bits);
    if (aValue.isNegative()) {
        r -= BigInt(1) << 128;
    }
    return r;
}

BigInt toBigInt(UInt128 aBits, bool aSigned)
{
    bool negative = aSigned && signedValue(aBits) < 0;
    return toBigInt(StoredInteger::fromBits(aBits, negative));
}

UInt128 toUInt128(const BigInt& aValue)
{
    static const BigInt low64 = (BigInt(1) << 64) - 1;
    uint64_t low = static_cast<uint64_t>(aValue & low64);
    uint64_t high = static_cast<uint64_t>(aValue >> 64);
    return (static_cast<UInt128>(high) << 64) | low;
}

ExactValue exactOfInteger(Int128 aValue)
{
    ExactValue r;
    r.num = toBigInt(StoredInteger(aValue));
    return r;
}

ExactValue exactOfDouble(double aFinite)
{
    DoubleParts p = splitDouble(aFinite);
    ExactValue r;
    r.num = p.mantissa;
    r.exp = p.exponent;
    return r;
}

ExactValue exactOfStored(const DataType& aType, UInt128 aBits)
{
    ExactValue r;
    // The integer slope factor goes into the numerator and the powers of two into the exponent, so
    // den stays 1. Stored 5 with factor 3 and a total exponent of -2 is 15 * 2^-2 = 3.75; a bias
    // of 1 makes it 4.75.
    r.num = toBigInt(aBits, aType.isSigned());
    if (aType.slopeMantissa() != 1) {
        r.num *= aType.slopeMantissa();
    }
    r.exp = static_cast<long>(aType.slopeExponent()) + aType.fixedExponent();
    if (aType.bias() != 0.0) {
        r = exactAdd(r, exactOfDouble(aType.bias()));
    }
    return r;
}

ExactValue exactAdd(const ExactValue& a, const ExactValue& b) { return exactAddSigned(a, b, false); }

ExactValue exactSub(const ExactValue& a, const ExactValue& b) { return exactAddSigned(a, b, true); }

ExactValue exactMul(const ExactValue& a, const ExactValue& b)
{
    ExactValue r;
    // Common factors are not cancelled, so operands grow along a chain of operations.
    r.num = a.num * b.num;
    if (a.den != 1 || b.den != 1) {
        r.den = a.den * b.den;
    }
    r.exp = a.exp + b.exp;
    return r;
}

ExactValue exactDiv(const ExactValue& a, const ExactValue& b)
{
    ExactValue r;
    r.num = a.num * b.den;
    r.den = a.den * b.num;
    // A negative divisor would leave den below zero; moving the sign to the numerator restores the
    // invariant, so 3 / -2 becomes -3 / 2.
    if (r.den < 0) {
        r.num = -r.num;
        r.den = -r.den;
    }
    r.exp = a.exp - b.exp;
    return r;
}

ExactValue exactNeg(const ExactValue& a)
{
    ExactValue r = a;
    r.num = -r.num;
    return r;
}

int exactSign(const ExactValue& a) { return a.num.sign(); }

UInt128 quantiseExact(const ExactValue& aValue, const DataType& aType, int aRounding, int aOverflow)
{
    // x = (v - bias) / (slopeAdjustment * 2^fixedExponent) as n / d.
    ExactValue x = aType.bias() != 0.0 ? exactSub(aValue, exactOfDouble(aType.bias())) : aValue;
    // Dividing by the slope factor is done by multiplying the denominator, which keeps the
    // quotient exact.
    if (aType.slopeMantissa() != 1) {
        x.den *= aType.slopeMantissa();
    }
    x.exp -= static_cast<long>(aType.slopeExponent()) + aType.fixedExponent();
    BigInt n = x.num;
    BigInt d = x.den;
    // The power of two goes to whichever side keeps both n and d whole.
    if (x.exp >= 0) {
        n <<= x.exp;
    } else {
        d <<= -x.exp;
    }

    BigInt q;
    BigInt r;
    divide_qr(n, d, q, r);  // truncates toward zero
    // Turns truncation into floor, so that q is the lower neighbour and 0 <= r < d for either
    // sign. For -7 / 2, q = -3 and r = -1 become q = -4 and r = 1.
    if (r.sign() < 0) {
        q -= 1;
        r += d;
    }
    if (!r.is_zero()) {
        // Comparing r with d - r tells which side of the midpoint the value is on, and equality is
        // an exact tie.
        BigInt rest = d - r;
        bool up = false;
        switch (aRounding) {
        case ROUND_FLOOR:
            break;
        case ROUND_CEILING:
            up = true;
            break;
        case ROUND_ZERO:
            // The floor of a negative value lies further from zero, so one step up truncates it:
            // -3.5 has q = -4 and ends at -3.
            up = q.sign() < 0;
            break;
        case ROUND_NEAREST:
            // Ties go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
            up = r >= rest;
            break;
        case ROUND_ROUND:
            // Ties go away from zero: 2.5 gives 3, while -2.5 keeps its floor -3.
            up = r > rest || (r == rest && q.sign() >= 0);
            break;
        default:  // ROUND_CONVERGENT
            // Ties go to the even neighbour: 2.5 keeps 2, and -2.5 has the odd floor -3 and moves
            // to -2.
            up = r > rest || (r == rest && bit_test(abs(q), 0));
            break;
        }
        if (up) {
            q += 1;
        }
    }

    unsigned wl = aType.wordLength();
    bool isSigned = aType.isSigned();
    BigInt minQ = toBigInt(aType.minStored());
    BigInt maxQ = toBigInt(aType.maxStored());
    // The range is tested after rounding, so a value that only rounding pushes past the maximum
    // overflows too.
    if (q > maxQ || q < minQ) {
        if (aOverflow == OVERFLOW_SATURATE) {
            return q > maxQ ? aType.maxStoredBits() : aType.minStoredBits();
        }
        BigInt span = BigInt(1) << wl;
        // The remainder takes the sign of q, hence the correction below. With 8 bits, -129 % 256
        // stays -129, and adding 256 gives 127.
        q %= span;
        if (q.sign() < 0) {
            q += span;
        }
        return normaliseBits(toUInt128(q), wl, isSigned);
    }
    if (q.sign() < 0) {
        q += BigInt(1) << 128;
    }
    return toUInt128(q);
}

RoundedBinary roundToPrecision(UInt128 aMagnitude, long aExponent, int aPrecision, long aMinExponent)
{
    long length = static_cast<long>(bitLength(aMagnitude));
    // The quantum is the exponent of the result's last bit. Magnitude 23 with exponent 0 and
    // precision 3 has length 5, so quantum and shift are 2; mantissa 5 with remainder 3 exceeds
    // half, 2, and rounds to 6 * 4 = 24.
    long quantum = std::max(length - aPrecision + aExponent, aMinExponent);
    long shift = quantum - aExponent;
    if (shift <= 0) {
        return {static_cast<uint64_t>(aMagnitude << -shift), quantum};
    }
    // Half the quantum is at least 2^128 here, above any magnitude, so the result is zero.
    if (shift > 128) {
        return {0, quantum};
    }
    if (shift == 128) {
        // Half the quantum is 2^127; a tie rounds to the even mantissa 0.
        return {aMagnitude > (UInt128(1) << 127) ? 1u : 0u, quantum};
    }
    UInt128 mantissa = aMagnitude >> shift;
    UInt128 remainder = aMagnitude & lowMask(static_cast<unsigned>(shift));
    UInt128 half = UInt128(1) << (shift - 1);
    if (remainder > half || (remainder == half && (mantissa & 1) != 0)) {
        // The carry may reach 2^aPrecision, such as 7 to 8 for three bits; it needs no
        // renormalising because that power of two is still exact in the target format.
        ++mantissa;
    }
    return {static_cast<uint64_t>(mantissa), quantum};
}

double dyadicToDouble(bool aNegative, UInt128 aMagnitude, long aExponent)
{
    if (aMagnitude == 0) {
        // Zero comes back as positive zero whatever aNegative says, whereas a nonzero negative
        // value that rounds to zero yields -0.0 below.
        return 0.0;
    }
    RoundedBinary r = roundToPrecision(aMagnitude, aExponent, DOUBLE_PRECISION, DOUBLE_MIN_EXPONENT);
    double value = std::ldexp(static_cast<double>(r.mantissa), clampExponent(r.exponent));
    return aNegative ? -value : value;
}

float dyadicToFloat(bool aNegative, UInt128 aMagnitude, long aExponent)
{
    if (aMagnitude == 0) {
        return 0.0f;
    }
    // Rounds straight to 24 bits; going through double first could round twice and miss the
    // nearest single.
    RoundedBinary r = roundToPrecision(aMagnitude, aExponent, SINGLE_PRECISION, SINGLE_MIN_EXPONENT);
    float value = std::ldexp(static_cast<float>(r.mantissa), clampExponent(r.exponent));
    return aNegative ? -value : value;
}

double exactToDouble(const ExactValue& aValue)
{
    if (aValue.num.is_zero()) {
        return 0.0;
    }
    UInt128 mag = 0;
    long exp = aValue.exp;
    // The sign travels separately, because the reduction works on the absolute value. The
    // denominator is not looked at.
    reduceToSticky(aValue.num, &mag, &exp);
    return dyadicToDouble(aValue.num.sign() < 0, mag, exp);
}

float exactToFloat(const ExactValue& aValue)
{
    if (aValue.num.is_zero()) {
        return 0.0f;
    }
    UInt128 mag = 0;
    long exp = aValue.exp;
    reduceToSticky(aValue.num, &mag, &exp);
    return dyadicToFloat(aValue.num.sign() < 0, mag, exp);
}

}  // namespace internal
}  // namespace FXP
