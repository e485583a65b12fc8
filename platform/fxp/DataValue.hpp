// DataValue: a value of a DataType, with exact conversion, typed arithmetic and comparison.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "fxp/DataType.hpp"
#include "fxp/MathMode.hpp"
#include "fxp/StoredInteger.hpp"

namespace FXP {

// What a value holds, by the kind of its type:
//   fixed point    the stored integer Q (up to 128 bits, exact); real-world value slope * Q + bias
//   scaled double  a double holding the real-world value itself: it is neither quantised onto the
//                  type's grid nor limited to its range (results into scaled double overflow and
//                  round only as doubles do)
//   double, single an IEEE double or float
//   boolean        0 or 1 (a stored integer of one unsigned bit)
//
// Quantising into a fixed-point type computes Q = round((r - bias) / slope) from the exact real
// value r with the mode's rounding, then applies the overflow mode to Q. Sources that are not
// finite follow one rule everywhere (fromDouble, convert, arithmetic):
//   NaN        real-world zero, quantised by the mode (stored 0 for types without bias);
//              boolean false
//   +infinity  the type's maximum stored integer, -infinity its minimum, in every overflow mode;
//              boolean true
// Arithmetic with a NaN or infinite operand into a fixed-point or boolean result first computes
// the IEEE result in double, where only the sign and zero-ness of the finite operand matter
// (inf - inf and 0 * inf give NaN, x / inf gives 0), then applies that rule.
class DataValue {
public:
    // compare() result when either operand is NaN.
    static constexpr int UNORDERED = 2;

    // Stored integer 0 of the default type (signed 16-bit integer).
    DataValue() = default;

    // Fixed point, boolean or scaled double (which then holds slope * Q + bias correctly rounded);
    // throws StoredOutOfRange outside the type's range, InvalidOperation for double and single.
    static DataValue fromStored(const DataType& aType, const StoredInteger& aStored);
    // The stored integer in a 64-bit container: for signed types the int64 value, for unsigned
    // types its 64 bits read as unsigned (so unsigned types of 64 bits or more accept any int64
    // and narrower ones 0 <= v < 2^wordLength). Throws StoredOutOfRange when it does not fit.
    static DataValue fromCompact(const DataType& aType, int64_t aCompact);
    // Fixed point and boolean: the low wordLength bits of aBits as stored bits. Double and single:
    // the IEEE bit pattern in the low 64 or 32 bits. Scaled double: InvalidOperation.
    static DataValue fromBits(const DataType& aType, UInt128 aBits);
    // Quantises the exact value of aValue (see the class comment for NaN and infinities).
    // Into double: the value; single: correctly rounded to nearest even; scaled double: the value;
    // boolean: aValue != 0 and not NaN. ROUND_SIMPLEST rounds toward zero here.
    static DataValue fromDouble(const DataType& aType, double aValue, const MathMode& aMode);
    static DataValue fromFloat(const DataType& aType, float aValue, const MathMode& aMode);
    // 0 or 1 converted into aType.
    static DataValue fromBool(const DataType& aType, bool aValue, const MathMode& aMode);

    const DataType& type() const { return fType; }
    // Fixed point and boolean; InvalidOperation for other kinds.
    StoredInteger stored() const;
    // The stored integer as fromCompact takes it; throws StoredOutOfRange when it does not fit.
    int64_t toCompact() const;
    // Fixed point and boolean: the low wordLength bits of the stored integer, zero-extended.
    // Double and single: the IEEE bit pattern. Scaled double: InvalidOperation.
    UInt128 storedBits() const;
    // The held floating-point value of a double or scaled double / of a single; InvalidOperation
    // for other kinds.
    double doubleValue() const;
    float floatValue() const;

    // The real-world value correctly rounded to nearest even (also for 128-bit stored integers,
    // slopes and biases); a single converts directly, never through double. An exact zero gives
    // +0; a negative value too small for the format gives -0, as an IEEE conversion does.
    double toDouble() const;
    float toFloat() const;
    // Real-world value nonzero; NaN gives false.
    bool toBool() const;

    bool isZero() const;
    bool isNaN() const;
    // Neither NaN nor infinite; fixed-point and boolean values always are.
    bool isFinite() const;

    // The exact real-world value of this quantised into aTo (fixed point: the rounding and
    // overflow of aMode; double and single: correctly rounded to nearest even; scaled double: the
    // value correctly rounded to double; boolean: value != 0). ROUND_SIMPLEST rounds toward zero
    // from double and single sources and as floor from other sources.
    DataValue convert(const DataType& aTo, const MathMode& aMode) const;

    // Typed arithmetic. Into a fixed-point result: the exact result of the operands' exact values,
    // quantised as convert does (ROUND_SIMPLEST: floor, toward zero for div). Into double or single:
    // each operand converted to the result type, then one IEEE operation in that type. Into
    // scaled double: double arithmetic on the operands' real-world values (each correctly rounded
    // to double). Into boolean: exact result != 0. div by an exact zero into fixed point or
    // boolean throws DivisionByZero; into floating-point types it follows IEEE.
    static DataValue add(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode);
    static DataValue sub(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode);
    static DataValue mul(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode);
    static DataValue div(const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode);
    static DataValue neg(const DataValue& a, const DataType& aResult, const MathMode& aMode);

    // -1, 0 or 1 by the exact real-world values (any kinds; -0 equals +0); UNORDERED when either
    // is NaN.
    static int compare(const DataValue& a, const DataValue& b);
    static bool isUnordered(const DataValue& a, const DataValue& b) { return a.isNaN() || b.isNaN(); }

    // Same type and same held representation (stored integer, or floating-point bit pattern).
    bool isIdentical(const DataValue& aOther) const;
    bool operator==(const DataValue& aOther) const { return isIdentical(aOther); }
    bool operator!=(const DataValue& aOther) const { return !isIdentical(aOther); }

    // The real-world value (%.17g), the stored integer for fixed point, and the type, for example
    // "1.25 (stored 5) fixpt<s,8,-2>".
    std::string toString() const;

private:
    enum class Op { Add, Sub, Mul, Div };

    DataValue(const DataType& aType, UInt128 aBits, double aDouble, float aFloat)
        : fType(aType), fBits(aBits), fDouble(aDouble), fFloat(aFloat)
    {
    }

    static DataValue ofBits(const DataType& aType, UInt128 aBits);
    static DataValue ofDouble(const DataType& aType, double aValue);
    static DataValue ofFloat(const DataType& aType, float aValue);
    // Into a fixed-point or boolean type with the rounding already resolved.
    static DataValue quantiseDouble(const DataType& aType, double aValue, int aRounding, int aOverflow);
    static DataValue arithmetic(Op aOp, const DataValue& a, const DataValue& b, const DataType& aResult,
                                const MathMode& aMode);
    static DataValue arithmeticExact(Op aOp, const DataValue& a, const DataValue& b, const DataType& aResult,
                                     const MathMode& aMode);
    Int128 fastStored() const { return static_cast<Int128>(fBits); }
    // The held double of a double, scaled double or single.
    double heldDouble() const { return fType.isSingle() ? static_cast<double>(fFloat) : fDouble; }
    bool holdsFloatingPoint() const { return fType.isFloatingPoint() || fType.isScaledDouble(); }

    DataType fType;
    UInt128 fBits = 0;  // fixed point, boolean: canonical stored bits, sign-extended for signed types
    double fDouble = 0.0;  // double, scaled double
    float fFloat = 0.0f;   // single
};

std::ostream& operator<<(std::ostream& aOut, const DataValue& aValue);

}  // namespace FXP
