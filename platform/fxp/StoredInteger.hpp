// StoredInteger: an exact stored integer of a signed or unsigned type of up to 128 bits.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

namespace FXP {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Any integer in [-2^127, 2^128 - 1], the union of the ranges of signed and unsigned 128-bit
// words. Held as its low 128 two's-complement bits and a sign flag: a negative value has the flag
// set (and bits >= 2^127); a non-negative one has it clear, so unsigned values up to 2^128 - 1
// are represented without loss.
class StoredInteger {
public:
    constexpr StoredInteger() = default;
    constexpr StoredInteger(Int128 aValue) : fBits(static_cast<UInt128>(aValue)), fNegative(aValue < 0) {}
    constexpr StoredInteger(UInt128 aValue) : fBits(aValue), fNegative(false) {}
    template <class T, std::enable_if_t<std::is_integral<T>::value && std::is_signed<T>::value, int> = 0>
    constexpr StoredInteger(T aValue) : StoredInteger(static_cast<Int128>(aValue))
    {
    }
    template <class T, std::enable_if_t<std::is_integral<T>::value && !std::is_signed<T>::value, int> = 0>
    constexpr StoredInteger(T aValue) : StoredInteger(static_cast<UInt128>(aValue))
    {
    }

    // The integer whose low 128 bits are aBits, negative (aBits - 2^128) when aNegative is set.
    // aNegative requires aBits >= 2^127.
    static constexpr StoredInteger fromBits(UInt128 aBits, bool aNegative)
    {
        StoredInteger s;
        s.fBits = aBits;
        s.fNegative = aNegative;
        return s;
    }
    static constexpr StoredInteger fromSigned(Int128 aValue) { return StoredInteger(aValue); }
    static constexpr StoredInteger fromUnsigned(UInt128 aValue) { return StoredInteger(aValue); }

    constexpr bool isNegative() const { return fNegative; }
    constexpr bool isZero() const { return fBits == 0; }
    // The low 128 two's-complement bits.
    constexpr UInt128 bits() const { return fBits; }

    constexpr bool fitsInt128() const { return fNegative || (fBits >> 127) == 0; }
    constexpr bool fitsUInt128() const { return !fNegative; }
    bool fitsInt64() const;
    bool fitsUInt64() const;
    // These require the value to fit the returned type; otherwise they throw StoredOutOfRange.
    Int128 toInt128() const;
    UInt128 toUInt128() const;
    int64_t toInt64() const;
    uint64_t toUInt64() const;

    // Decimal text, for example "-170141183460469231731687303715884105728".
    std::string toString() const;

    friend constexpr bool operator==(const StoredInteger& a, const StoredInteger& b)
    {
        return a.fBits == b.fBits && a.fNegative == b.fNegative;
    }
    friend constexpr bool operator!=(const StoredInteger& a, const StoredInteger& b) { return !(a == b); }
    friend constexpr bool operator<(const StoredInteger& a, const StoredInteger& b)
    {
        // Within one sign the two's-complement bits order like the values.
        return a.fNegative != b.fNegative ? a.fNegative : a.fBits < b.fBits;
    }
    friend constexpr bool operator>(const StoredInteger& a, const StoredInteger& b) { return b < a; }
    friend constexpr bool operator<=(const StoredInteger& a, const StoredInteger& b) { return !(b < a); }
    friend constexpr bool operator>=(const StoredInteger& a, const StoredInteger& b) { return !(a < b); }

private:
    UInt128 fBits = 0;
    bool fNegative = false;
};

std::ostream& operator<<(std::ostream& aOut, const StoredInteger& aValue);

// Decimal text of 128-bit integers, which the standard streams do not print.
std::string toDecimalString(Int128 aValue);
std::string toDecimalString(UInt128 aValue);

}  // namespace FXP
