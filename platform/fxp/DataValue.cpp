// Construction, conversion, typed arithmetic and comparison of values. Three exact paths, tried
// in order: binary-point fixed point of up to 64 bits in 128-bit integers (the fast path); any
// slope, bias, floating-point operand or wider word as 128-bit dyadic values while they fit
// (the middle path); big numbers for whatever did not fit.
#include "fxp/DataValue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fxp/Errors.hpp"
#include "fxp/internal/Bits128.hpp"
#include "fxp/internal/Dyadic128.hpp"
#include "fxp/internal/ExactValue.hpp"

namespace FXP {

using internal::bitLength;
using internal::Dyadic;
using internal::ExactValue;
using internal::magnitude;
using internal::normaliseBits;

namespace {

// aValue * 2^aShift, in units of the least significant bit of the fast type aType, rounded and
// fitted into it.
UInt128 quantiseFast(Int128 aValue, long aShift, const DataType& aType, int aRounding, int aOverflow)
{
    // The cap keeps the narrowing to unsigned harmless: 1000 already exceeds the width of a
    // 128-bit value, so a larger shift would leave the same tiny fraction to round.
    if (aShift < 0) {
        unsigned shift = static_cast<unsigned>(std::min(-aShift, 1000L));
        return internal::fitStored(internal::roundShiftRight(aValue, shift, aRounding), aType, aOverflow);
    }
    if (aShift == 0 || aValue == 0) {
        return internal::fitStored(aValue, aType, aOverflow);
    }
    // The limit of 126 bits keeps the shifted value clear of the sign bit of Int128. Zero was
    // handled above, so a huge shift of zero never reaches the overflow code.
    if (bitLength(magnitude(aValue)) + aShift <= 126) {
        return internal::fitStored(internal::shiftLeft(aValue, static_cast<unsigned>(aShift)), aType, aOverflow);
    }
    // |aValue * 2^aShift| >= 2^126: beyond the range of every type of at most 64 bits.
    if (aOverflow == OVERFLOW_SATURATE) {
        return aValue < 0 ? aType.minStoredBits() : aType.maxStoredBits();
    }
    if (aShift >= 64) {
        return 0;  // no bit lands in the low wordLength <= 64 bits
    }
    // The shift is at most 63 here. Shifting as unsigned drops the high bits without signed
    // overflow, and normaliseBits then keeps the low word, which is the wrapped result.
    return normaliseBits(static_cast<UInt128>(aValue) << aShift, aType.wordLength(), aType.isSigned());
}

// One IEEE operation in T; aOp numbers add, sub, mul, div as DataValue::Op does.
template <class T>
T applyIeee(int aOp, T x, T y)
{
    // The operation runs in T itself, so a single result is rounded once in float. Division by
    // zero follows IEEE here and does not throw.
    switch (aOp) {
    case 0:
        return x + y;
    case 1:
        return x - y;
    case 2:
        return x * y;
    default:
        return x / y;
    }
}

// The exact value of a finite value of any kind.
ExactValue exactOf(const DataValue& aValue)
{
    const DataType& t = aValue.type();
    // Fixed point and boolean are read through their stored integer; the other kinds, scaled
    // double included, through the floating-point value they hold. Callers rule out NaN and
    // infinity first.
    if (t.hasStoredInteger()) {
        return internal::exactOfStored(t, aValue.stored().bits());
    }
    return internal::exactOfDouble(t.isSingle() ? static_cast<double>(aValue.floatValue()) : aValue.doubleValue());
}

// The exact value of a finite value as a 128-bit dyadic, when its kind and word length allow.
bool dyadicOf(const DataValue& aValue, Dyadic* aResult)
{
    const DataType& t = aValue.type();
    if (t.hasStoredInteger()) {
        // A false result means the value does not fit 128 bits, and the caller then goes on to
        // exactOf. Floating-point values always succeed.
        return internal::dyadicOfStored(t, aValue.stored().bits(), aResult);
    }
    *aResult = internal::dyadicOfDouble(t.isSingle() ? static_cast<double>(aValue.floatValue()) : aValue.doubleValue());
    return true;
}

int signOf(Int128 aValue) { return aValue < 0 ? -1 : (aValue > 0 ? 1 : 0); }

// Sign of the exact real-world value of a fixed-point value.
int storedRealSign(const DataType& aType, UInt128 aBits)
{
    // Without a bias the stored integer alone decides the sign. With one it does not: at slope 1
    // and bias -3, stored 3 is the real value zero and stored 2 is negative.
    if (aType.bias() == 0.0) {
        return aBits == 0 ? 0 : (aType.isSigned() && internal::signedValue(aBits) < 0 ? -1 : 1);
    }
    Dyadic d{0, 0};
    if (internal::dyadicOfStored(aType, aBits, &d)) {
        return signOf(d.mantissa);
    }
    return internal::exactSign(internal::exactOfStored(aType, aBits));
}

// Stands in for a finite operand of an operation whose other operand is NaN or infinite: only its
// sign and zero-ness decide the IEEE result.
double signProxy(const DataValue& aValue)
{
    const DataType& t = aValue.type();
    if (t.isFixedPoint()) {
        // Fixed point is reduced to -1, 0 or 1. That is enough beside NaN or infinity: 5 / inf and
        // 1 / inf are both 0, and only a zero turns a product with infinity into NaN.
        return storedRealSign(t, aValue.stored().bits());
    }
    return aValue.toDouble();  // finite boolean, double, single or scaled double: the value itself
}

// Real-world value of fixed-point stored bits rounded to double or float by the given routines.
template <class T, T (*FromDyadic)(bool, UInt128, long), T (*FromExact)(const ExactValue&)>
T storedToFloating(const DataType& aType, UInt128 aBits)
{
    Dyadic d{0, 0};
    if (internal::dyadicOfStored(aType, aBits, &d)) {
        return FromDyadic(d.mantissa < 0, magnitude(d.mantissa), d.exponent);
    }
    // A dyadic mantissa is signed, so a full 128-bit unsigned stored integer does not fit it.
    // Without a bias the sign can be split off and the magnitude use all 128 bits. Negating the
    // unsigned bits also gives the right magnitude for the most negative value.
    if (aType.bias() == 0.0) {
        bool negative = aType.isSigned() && internal::signedValue(aBits) < 0;
        UInt128 mag = negative ? -aBits : aBits;
        UInt128 slope = static_cast<UInt128>(aType.slopeMantissa());
        // Slope 1 is tested on its own because the bit lengths of a 128-bit magnitude and of 1 add
        // up to 129, although their product fits.
        if (slope == 1 || bitLength(mag) + bitLength(slope) <= 128) {
            return FromDyadic(negative, mag * slope, static_cast<long>(aType.slopeExponent()) + aType.fixedExponent());
        }
    }
    return FromExact(internal::exactOfStored(aType, aBits));
}

std::string formatDouble(double aValue)
{
    char text[40];
    // 17 significant digits are enough to tell any two doubles apart, and the longest such text
    // fits the buffer.
    std::snprintf(text, sizeof(text), "%.17g", aValue);
    return text;
}

}  // namespace

// The bits are taken as they come, so callers must pass them in canonical form, sign-extended for
// signed types. The floating-point fields stay zero.
DataValue DataValue::ofBits(const DataType& aType, UInt128 aBits) { return DataValue(aType, aBits, 0.0, 0.0f); }

DataValue DataValue::ofDouble(const DataType& aType, double aValue) { return DataValue(aType, 0, aValue, 0.0f); }

DataValue DataValue::ofFloat(const DataType& aType, float aValue) { return DataValue(aType, 0, 0.0, aValue); }

DataValue DataValue::fromStored(const DataType& aType, const StoredInteger& aStored)
{
    if (aType.isFloatingPoint()) {
        throw InvalidOperation("a " + aType.toString() + " has no stored integer");
    }
    if (!aType.containsStored(aStored)) {
        throw StoredOutOfRange("stored integer " + aStored.toString() + " is outside the range of " +
                               aType.toString());
    }
    if (aType.isScaledDouble()) {
        // A scaled double keeps only the rounded real-world value. The stored integer serves as
        // input here and is not retained.
        return ofDouble(aType,
                        storedToFloating<double, internal::dyadicToDouble, internal::exactToDouble>(aType, aStored.bits()));
    }
    return ofBits(aType, aStored.bits());
}

DataValue DataValue::fromCompact(const DataType& aType, int64_t aCompact)
{
    // The type's signedness decides how the container is read: -1 stays -1 for a signed type but
    // becomes 2^64 - 1 for an unsigned one, which a 64-bit type accepts and an 8-bit type rejects
    // in fromStored.
    StoredInteger stored = aType.isSigned() ? StoredInteger(aCompact) : StoredInteger(static_cast<uint64_t>(aCompact));
    return fromStored(aType, stored);
}

DataValue DataValue::fromBits(const DataType& aType, UInt128 aBits)
{
    if (aType.isDouble()) {
        uint64_t pattern = static_cast<uint64_t>(aBits);
        double value = 0.0;
        // memcpy reinterprets the pattern without converting it, so NaN payloads and the sign of
        // zero are kept.
        std::memcpy(&value, &pattern, sizeof(value));
        return ofDouble(aType, value);
    }
    if (aType.isSingle()) {
        uint32_t pattern = static_cast<uint32_t>(aBits);
        float value = 0.0f;
        std::memcpy(&value, &pattern, sizeof(value));
        return ofFloat(aType, value);
    }
    if (aType.isScaledDouble()) {
        throw InvalidOperation("a scaled double has no stored bits");
    }
    // Bits above the word length are ignored without a range check: for a signed 8-bit type both
    // 0xFF and 0x1FF give -1.
    return ofBits(aType, normaliseBits(aBits, aType.wordLength(), aType.isSigned()));
}

DataValue DataValue::quantiseDouble(const DataType& aType, double aValue, int aRounding, int aOverflow)
{
    // Booleans leave before any rounding, so 0.25 becomes true and is not rounded to 0.
    if (aType.isBoolean()) {
        return ofBits(aType, !std::isnan(aValue) && aValue != 0.0 ? 1 : 0);
    }
    if (std::isnan(aValue)) {
        // NaN is replaced by zero and goes on through the normal path, because with a bias
        // real-world zero is not stored 0. Infinity returns at once and ignores the overflow mode.
        aValue = 0.0;
    } else if (std::isinf(aValue)) {
        return ofBits(aType, aValue > 0 ? aType.maxStoredBits() : aType.minStoredBits());
    }
    if (aType.isFastFixedPoint()) {
        internal::DoubleParts parts = internal::splitDouble(aValue);
        // The shift turns the double's binary exponent into units of the target's least
        // significant bit: 1.25 into a type with exponent -2 becomes stored 5.
        long shift = static_cast<long>(parts.exponent) - aType.fixedExponent();
        return ofBits(aType, quantiseFast(parts.mantissa, shift, aType, aRounding, aOverflow));
    }
    UInt128 bits = 0;
    // Fast types have returned above; this handles slopes, biases and wider words. When the
    // 128-bit form does not suffice, the big-number line below gets the same rounding and
    // overflow.
    if (internal::quantiseDyadic(internal::dyadicOfDouble(aValue), aType, aRounding, aOverflow, &bits)) {
        return ofBits(aType, bits);
    }
    return ofBits(aType, internal::quantiseExact(internal::exactOfDouble(aValue), aType, aRounding, aOverflow));
}

DataValue DataValue::fromDouble(const DataType& aType, double aValue, const MathMode& aMode)
{
    switch (aType.kind()) {
    case FXP_KIND_DOUBLE:
    case FXP_KIND_SCALED_DOUBLE:
        return ofDouble(aType, aValue);
    case FXP_KIND_SINGLE:
        return ofFloat(aType, static_cast<float>(aValue));
    default:
        // Fixed point and boolean end up here. Passing true resolves the rounding as for a
        // floating-point source.
        return quantiseDouble(aType, aValue, aMode.effectiveRounding(true), aMode.overflow());
    }
}

DataValue DataValue::fromFloat(const DataType& aType, float aValue, const MathMode& aMode)
{
    // Widening is exact, so the float behaves as the double of the same value.
    return fromDouble(aType, static_cast<double>(aValue), aMode);
}

DataValue DataValue::fromBool(const DataType& aType, bool aValue, const MathMode& aMode)
{
    // The flag first becomes a boolean value, so each target type follows the rules of convert
    // without a separate set here.
    return ofBits(DataType::booleanT(), aValue ? 1 : 0).convert(aType, aMode);
}

StoredInteger DataValue::stored() const
{
    if (!fType.hasStoredInteger()) {
        throw InvalidOperation("a " + fType.toString() + " has no stored integer");
    }
    // The sign is passed beside the bits because a 128-bit unsigned value with its top bit set
    // looks the same as a negative one.
    return StoredInteger::fromBits(fBits, fType.isSigned() && internal::signedValue(fBits) < 0);
}

int64_t DataValue::toCompact() const
{
    StoredInteger s = stored();
    // For unsigned types the cast keeps all 64 bits, so 2^64 - 1 comes back as -1, and fromCompact
    // reads that as the same value.
    return fType.isSigned() ? s.toInt64() : static_cast<int64_t>(s.toUInt64());
}

UInt128 DataValue::storedBits() const
{
    switch (fType.kind()) {
    case FXP_KIND_DOUBLE: {
        uint64_t pattern = 0;
        std::memcpy(&pattern, &fDouble, sizeof(pattern));
        return pattern;
    }
    case FXP_KIND_SINGLE: {
        uint32_t pattern = 0;
        std::memcpy(&pattern, &fFloat, sizeof(pattern));
        return pattern;
    }
    case FXP_KIND_SCALED_DOUBLE:
        throw InvalidOperation("a scaled double has no stored bits");
    default:
        // The mask removes the sign extension of the held bits: a signed 8-bit -1 gives 0xFF.
        return fBits & internal::lowMask(fType.wordLength());
    }
}

double DataValue::doubleValue() const
{
    if (!fType.isDouble() && !fType.isScaledDouble()) {
        throw InvalidOperation("a " + fType.toString() + " holds no double");
    }
    return fDouble;
}

float DataValue::floatValue() const
{
    if (!fType.isSingle()) {
        throw InvalidOperation("a " + fType.toString() + " holds no single");
    }
    return fFloat;
}

double DataValue::toDouble() const
{
    switch (fType.kind()) {
    case FXP_KIND_DOUBLE:
    case FXP_KIND_SCALED_DOUBLE:
        return fDouble;
    case FXP_KIND_SINGLE:
        return static_cast<double>(fFloat);
    case FXP_KIND_BOOLEAN:
        return fBits != 0 ? 1.0 : 0.0;
    default:
        return storedToFloating<double, internal::dyadicToDouble, internal::exactToDouble>(fType, fBits);
    }
}

float DataValue::toFloat() const
{
    switch (fType.kind()) {
    case FXP_KIND_DOUBLE:
    case FXP_KIND_SCALED_DOUBLE:
        return static_cast<float>(fDouble);
    case FXP_KIND_SINGLE:
        return fFloat;
    case FXP_KIND_BOOLEAN:
        return fBits != 0 ? 1.0f : 0.0f;
    default:
        // Goes straight from the exact value to float. Rounding to double first and then to float
        // could land on a neighbouring float.
        return storedToFloating<float, internal::dyadicToFloat, internal::exactToFloat>(fType, fBits);
    }
}

bool DataValue::toBool() const
{
    if (holdsFloatingPoint()) {
        double d = heldDouble();
        // NaN needs its own test, since NaN != 0.0 is true and would otherwise count as true.
        return !std::isnan(d) && d != 0.0;
    }
    return !isZero();
}

bool DataValue::isZero() const
{
    if (holdsFloatingPoint()) {
        // NaN compares unequal to zero, so it is neither isZero nor true in toBool.
        return heldDouble() == 0.0;
    }
    if (fType.isBoolean()) {
        return fBits == 0;
    }
    // Testing the bits would be wrong for a type with a bias, where zero may sit at a nonzero
    // stored integer.
    return storedRealSign(fType, fBits) == 0;
}

bool DataValue::isNaN() const { return holdsFloatingPoint() && std::isnan(heldDouble()); }

bool DataValue::isFinite() const { return !holdsFloatingPoint() || std::isfinite(heldDouble()); }

DataValue DataValue::convert(const DataType& aTo, const MathMode& aMode) const
{
    switch (aTo.kind()) {
    case FXP_KIND_DOUBLE:
    case FXP_KIND_SCALED_DOUBLE:
        return ofDouble(aTo, toDouble());
    case FXP_KIND_SINGLE:
        return ofFloat(aTo, toFloat());
    case FXP_KIND_BOOLEAN:
        return ofBits(aTo, toBool() ? 1 : 0);
    default:
        break;
    }
    if (holdsFloatingPoint()) {
        // A scaled double holds a double but counts as fixed point for the rounding choice, so the
        // flag comes from the type's kind and not from holdsFloatingPoint.
        return quantiseDouble(aTo, heldDouble(), aMode.effectiveRounding(fType.isFloatingPoint()), aMode.overflow());
    }
    int rounding = aMode.effectiveRounding(false);
    if (aTo.isFastFixedPoint() && (fType.isFastFixedPoint() || fType.isBoolean())) {
        // From exponent -4 to -2 the shift is -2: stored 23 (1.4375) is 5.75 in the new units,
        // which gives 6 by nearest and 5 by floor.
        long shift = static_cast<long>(fType.fixedExponent()) - aTo.fixedExponent();
        return ofBits(aTo, quantiseFast(fastStored(), shift, aTo, rounding, aMode.overflow()));
    }
    Dyadic d{0, 0};
    UInt128 bits = 0;
    // Only sources with a stored integer remain. If either the dyadic form or its quantising
    // fails, the whole conversion is redone in big numbers from the original bits, so no
    // half-rounded value is carried over.
    if (internal::dyadicOfStored(fType, fBits, &d) &&
        internal::quantiseDyadic(d, aTo, rounding, aMode.overflow(), &bits)) {
        return ofBits(aTo, bits);
    }
    return ofBits(aTo, internal::quantiseExact(internal::exactOfStored(fType, fBits), aTo, rounding, aMode.overflow()));
}

DataValue DataValue::add(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode)
{
    return arithmetic(Op::Add, a, b, aResult, aMode);
}

DataValue DataValue::sub(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode)
{
    return arithmetic(Op::Sub, a, b, aResult, aMode);
}

DataValue DataValue::mul(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode)
{
    return arithmetic(Op::Mul, a, b, aResult, aMode);
}

DataValue DataValue::div(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode)
{
    return arithmetic(Op::Div, a, b, aResult, aMode);
}

DataValue DataValue::arithmetic(Op aOp, const DataValue& a, const DataValue& b, const DataType& aResult,
                                const MathMode& aMode)
{
    int op = static_cast<int>(aOp);
    switch (aResult.kind()) {
    case FXP_KIND_DOUBLE:
    case FXP_KIND_SCALED_DOUBLE:
        // Each operand is rounded to double before the one operation, so the exact paths below
        // serve only fixed-point and boolean results.
        return ofDouble(aResult, applyIeee(op, a.toDouble(), b.toDouble()));
    case FXP_KIND_SINGLE:
        return ofFloat(aResult, applyIeee(op, a.toFloat(), b.toFloat()));
    default:
        break;
    }
    // One operand or result outside the fast kind, such as a scaled double, a boolean or a type
    // with a bias, sends the whole operation to the exact path.
    if (!a.fType.isFastFixedPoint() || !b.fType.isFastFixedPoint() || !aResult.isFastFixedPoint()) {
        return arithmeticExact(aOp, a, b, aResult, aMode);
    }

    // Fast path: |qa|, |qb| < 2^64, so aligned sums stay below 2^127.
    Int128 qa = a.fastStored();
    Int128 qb = b.fastStored();
    int ea = a.fType.fixedExponent();
    int eb = b.fType.fixedExponent();
    long er = aResult.fixedExponent();
    switch (aOp) {
    case Op::Add:
    case Op::Sub: {
        // Both operands are brought to the smaller exponent, which loses no bits: 5 at exponent -2
        // plus 1 at exponent -1 becomes 5 + 2 = 7 at -2, which is 1.75.
        int e = std::min(ea, eb);
        unsigned sa = static_cast<unsigned>(ea - e);
        unsigned sb = static_cast<unsigned>(eb - e);
        // A shift of at most 62 keeps each operand below 2^126, so neither the sum nor the
        // difference can overflow. A wider gap breaks out to the exact path after the switch.
        if (sa > 62 || sb > 62) {
            break;
        }
        Int128 x = internal::shiftLeft(qa, sa);
        Int128 y = internal::shiftLeft(qb, sb);
        Int128 n = aOp == Op::Add ? x + y : x - y;
        return ofBits(aResult, quantiseFast(n, e - er, aResult, aMode.effectiveRounding(false), aMode.overflow()));
    }
    case Op::Mul: {
        Int128 n = 0;
        // Two unsigned 64-bit operands can give almost 2^128, more than Int128 holds, so the
        // overflow is detected and the product is left to the exact path.
        if (__builtin_mul_overflow(qa, qb, &n)) {
            break;
        }
        long shift = static_cast<long>(ea) + eb - er;
        return ofBits(aResult, quantiseFast(n, shift, aResult, aMode.effectiveRounding(false), aMode.overflow()));
    }
    case Op::Div: {
        // This must come before the integer division below. A fast type has no bias, so stored 0
        // is the only zero divisor.
        if (qb == 0) {
            throw DivisionByZero("division by zero into " + aResult.toString());
        }
        // Q = round(qa * 2^k / qb) with k = ea - eb - er, as |numerator| / denominator.
        long k = static_cast<long>(ea) - eb - er;
        UInt128 num = magnitude(qa);
        UInt128 den = magnitude(qb);
        // Scaling before dividing puts the quotient directly in result units: 3 / 2 at exponent 0
        // into exponent -2 has k = 2, so 12 / 2 = 6, which is 1.5.
        if (k >= 0) {
            if (bitLength(num) + k > 126) {
                // A zero numerator stays zero under any scaling, so it skips the shift, whose
                // count could be larger than the type allows, and needs no exact path.
                if (num != 0) {
                    break;
                }
            } else {
                num <<= k;
            }
        } else {
            // k is negative here, so subtracting it adds the shift count; the scaled denominator
            // must stay within 127 bits.
            if (bitLength(den) - k > 127) {
                break;
            }
            den <<= -k;
        }
        UInt128 qm = 0;
        UInt128 rm = 0;
        // When both values fit 64 bits, the narrower division gives the same quotient and
        // remainder at less cost than a 128-bit one.
        if ((num >> 64) == 0 && (den >> 64) == 0) {
            qm = static_cast<uint64_t>(num) / static_cast<uint64_t>(den);
            rm = static_cast<uint64_t>(num) % static_cast<uint64_t>(den);
        } else {
            qm = num / den;
            rm = num % den;
        }
        Int128 q = static_cast<Int128>(qm);
        UInt128 r = rm;
        // The rounding step expects a floor quotient with a remainder in [0, den). For -7 / 4 the
        // magnitudes give 1 remainder 3, which becomes -2 remainder 1, that is -2 + 1/4 = -1.75.
        if ((qa < 0) != (qb < 0)) {
            // Floor of the negative quotient -(qm + rm/den).
            q = -q;
            if (rm != 0) {
                q -= 1;
                r = den - rm;
            }
        }
        q = internal::roundFloorQuotient(q, r, den, aMode.effectiveRounding(true));
        return ofBits(aResult, internal::fitStored(q, aResult, aMode.overflow()));
    }
    }
    // Reached only when a case above left the switch because its numbers did not fit; nothing has
    // been rounded yet.
    return arithmeticExact(aOp, a, b, aResult, aMode);
}

DataValue DataValue::arithmeticExact(Op aOp, const DataValue& a, const DataValue& b, const DataType& aResult,
                                     const MathMode& aMode)
{
    bool isDiv = aOp == Op::Div;
    // isZero looks at the real-world value, so a biased divisor with a nonzero stored integer can
    // also be zero. The test comes before the one for NaN and infinity, so infinity divided by
    // zero throws as well.
    if (isDiv && b.isZero()) {
        throw DivisionByZero("division by zero into " + aResult.toString());
    }
    int rounding = aMode.effectiveRounding(isDiv);
    if (!a.isFinite() || !b.isFinite()) {
        double x = a.isFinite() ? signProxy(a) : a.heldDouble();
        double y = b.isFinite() ? signProxy(b) : b.heldDouble();
        // IEEE arithmetic picks the special result and quantiseDouble maps it: infinity minus
        // infinity is NaN and becomes real-world zero, while 1 / infinity is an ordinary 0.
        return quantiseDouble(aResult, applyIeee(static_cast<int>(aOp), x, y), rounding, aMode.overflow());
    }
    Dyadic da{0, 0};
    Dyadic db{0, 0};
    // A boolean result skips this path, because it needs only the sign of the exact result and not
    // a quantised value.
    if (aResult.isFixedPoint() && dyadicOf(a, &da) && dyadicOf(b, &db)) {
        Dyadic dr{0, 0};
        UInt128 bits = 0;
        bool done = false;
        switch (aOp) {
        case Op::Add:
        case Op::Sub:
            done = internal::dyadicAdd(da, db, aOp == Op::Sub, &dr) &&
                   internal::quantiseDyadic(dr, aResult, rounding, aMode.overflow(), &bits);
            break;
        case Op::Mul:
            done = internal::dyadicMul(da, db, &dr) &&
                   internal::quantiseDyadic(dr, aResult, rounding, aMode.overflow(), &bits);
            break;
        case Op::Div:
            // Division is quantised in one step because a quotient such as 1/3 has no finite
            // binary form to keep in dr.
            done = internal::quantiseDyadicQuotient(da, db, aResult, rounding, aMode.overflow(), &bits);
            break;
        }
        // If any step did not fit, the operands are read again as big numbers and the operation
        // starts over with the same rounding.
        if (done) {
            return ofBits(aResult, bits);
        }
    }
    ExactValue x = exactOf(a);
    ExactValue y = exactOf(b);
    ExactValue r;
    switch (aOp) {
    case Op::Add:
        r = internal::exactAdd(x, y);
        break;
    case Op::Sub:
        r = internal::exactSub(x, y);
        break;
    case Op::Mul:
        r = internal::exactMul(x, y);
        break;
    case Op::Div:
        r = internal::exactDiv(x, y);
        break;
    }
    if (aResult.isBoolean()) {
        // Any nonzero result is true, however small: 0.25 is not rounded to 0 first.
        return ofBits(aResult, internal::exactSign(r) != 0 ? 1 : 0);
    }
    return ofBits(aResult, internal::quantiseExact(r, aResult, rounding, aMode.overflow()));
}

DataValue DataValue::neg(const DataValue& a, const DataType& aResult, const MathMode& aMode)
{
    switch (aResult.kind()) {
    case FXP_KIND_DOUBLE:
    case FXP_KIND_SCALED_DOUBLE:
        return ofDouble(aResult, -a.toDouble());
    case FXP_KIND_SINGLE:
        return ofFloat(aResult, -a.toFloat());
    case FXP_KIND_BOOLEAN:
        // Negation does not change whether a value is zero, so the boolean result is just the
        // operand's truth value.
        return ofBits(aResult, a.toBool() ? 1 : 0);
    default:
        break;
    }
    int rounding = aMode.effectiveRounding(false);
    if (a.fType.isFastFixedPoint() && aResult.isFastFixedPoint()) {
        long shift = static_cast<long>(a.fType.fixedExponent()) - aResult.fixedExponent();
        // The negation is done in 128 bits, where it cannot overflow. A signed 8-bit -128 becomes
        // 128, and only then does the overflow mode turn it into 127 or wrap it to -128.
        return ofBits(aResult, quantiseFast(-a.fastStored(), shift, aResult, rounding, aMode.overflow()));
    }
    if (!a.isFinite()) {
        // Infinity changes sign and so ends at the opposite limit of the result type; NaN still
        // becomes real-world zero.
        return quantiseDouble(aResult, -a.heldDouble(), rounding, aMode.overflow());
    }
    Dyadic d{0, 0};
    UInt128 bits = 0;
    if (dyadicOf(a, &d) &&
        internal::quantiseDyadic(Dyadic{-d.mantissa, d.exponent}, aResult, rounding, aMode.overflow(), &bits)) {
        return ofBits(aResult, bits);
    }
    return ofBits(aResult, internal::quantiseExact(internal::exactNeg(exactOf(a)), aResult, rounding, aMode.overflow()));
}

int DataValue::compare(const DataValue& a, const DataValue& b)
{
    // NaN has to be caught first: it is neither less nor greater, so the comparisons below would
    // report it as equal.
    if (a.isNaN() || b.isNaN()) {
        return UNORDERED;
    }
    if (a.fType.isFastFixedPoint() && b.fType.isFastFixedPoint()) {
        int ea = a.fType.fixedExponent();
        int eb = b.fType.fixedExponent();
        int e = std::min(ea, eb);
        // The same limit as in the fast addition keeps the aligned values within Int128. Types
        // further apart go on to the exact comparison below.
        if (ea - e <= 62 && eb - e <= 62) {
            Int128 x = internal::shiftLeft(a.fastStored(), static_cast<unsigned>(ea - e));
            Int128 y = internal::shiftLeft(b.fastStored(), static_cast<unsigned>(eb - e));
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    // Widening a single to double is exact, so this comparison is exact too. It also settles two
    // infinities, which the next test could not tell from a finite partner.
    if (a.holdsFloatingPoint() && b.holdsFloatingPoint()) {
        double x = a.heldDouble();
        double y = b.heldDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (!a.isFinite() || !b.isFinite()) {
        // One side infinite, the other finite: the finite one may be replaced by 0.
        double x = a.isFinite() ? 0.0 : a.heldDouble();
        double y = b.isFinite() ? 0.0 : b.heldDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    Dyadic da{0, 0};
    Dyadic db{0, 0};
    Dyadic difference{0, 0};
    // The sign of the exact difference gives the order, so two values that would round to the same
    // double still compare as different.
    if (dyadicOf(a, &da) && dyadicOf(b, &db) && internal::dyadicAdd(da, db, true, &difference)) {
        return signOf(difference.mantissa);
    }
    return internal::exactSign(internal::exactSub(exactOf(a), exactOf(b)));
}

bool DataValue::isIdentical(const DataValue& aOther) const
{
    if (fType != aOther.fType) {
        return false;
    }
    if (fType.isScaledDouble()) {
        // Scaled doubles are compared here because storedBits throws for them. The bytes decide,
        // so -0 differs from +0 and a NaN equals one with the same pattern, unlike in compare.
        return std::memcmp(&fDouble, &aOther.fDouble, sizeof(fDouble)) == 0;
    }
    return storedBits() == aOther.storedBits();
}

std::string DataValue::toString() const
{
    std::string text = formatDouble(toDouble());
    if (fType.isFixedPoint()) {
        // The real-world value is rounded to double, so for wide words only the stored integer
        // shown beside it is exact.
        text += " (stored " + stored().toString() + ")";
    }
    return text + " " + fType.toString();
}

std::ostream& operator<<(std::ostream& aOut, const DataValue& aValue) { return aOut << aValue.toString(); }

}  // namespace FXP
