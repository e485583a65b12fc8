// Range checks and decimal text of stored integers.
#include "fxp/StoredInteger.hpp"

#include "fxp/Errors.hpp"

namespace FXP {

namespace {
// Narrowing conversions ask the matching fits function first and throw StoredOutOfRange with the
// decimal text of the value, so the casts after the check lose nothing. Decimal text comes from
// toString, which the stream operator and toDecimalString share; it turns the bits and sign flag
// into a magnitude and adds the minus sign itself.
constexpr UInt128 INT64_MIN_BITS = static_cast<UInt128>(static_cast<Int128>(INT64_MIN));

std::string magnitudeDigits(UInt128 aMagnitude)
{
    // The largest magnitude, 2^128 - 1, has 39 digits, so the buffer holds any value; no
    // terminator is needed because the string is built from a range.
    char buffer[48];
    char* end = buffer + sizeof(buffer);
    char* p = end;
    // Digits come out lowest first and are therefore written backwards from the end. Testing after
    // the first pass makes zero print as "0".
    do {
        *--p = static_cast<char>('0' + static_cast<int>(aMagnitude % 10));
        aMagnitude /= 10;
    } while (aMagnitude != 0);
    return std::string(p, end);
}
}  // namespace

// Negative values are compared as unsigned bits against the sign-extended INT64_MIN; -1 is all
// ones, the largest pattern, and passes.
bool StoredInteger::fitsInt64() const { return fNegative ? fBits >= INT64_MIN_BITS : fBits <= INT64_MAX; }

bool StoredInteger::fitsUInt64() const { return !fNegative && (fBits >> 64) == 0; }

Int128 StoredInteger::toInt128() const
{
    if (!fitsInt128()) {
        throw StoredOutOfRange("stored integer " + toString() + " does not fit a signed 128-bit integer");
    }
    return static_cast<Int128>(fBits);
}

UInt128 StoredInteger::toUInt128() const
{
    if (!fitsUInt128()) {
        throw StoredOutOfRange("stored integer " + toString() + " does not fit an unsigned 128-bit integer");
    }
    return fBits;
}

int64_t StoredInteger::toInt64() const
{
    if (!fitsInt64()) {
        throw StoredOutOfRange("stored integer " + toString() + " does not fit a signed 64-bit integer");
    }
    return static_cast<int64_t>(static_cast<Int128>(fBits));
}

uint64_t StoredInteger::toUInt64() const
{
    if (!fitsUInt64()) {
        throw StoredOutOfRange("stored integer " + toString() + " does not fit an unsigned 64-bit integer");
    }
    return static_cast<uint64_t>(fBits);
}

std::string StoredInteger::toString() const
{
    // The magnitude of a negative value is 2^128 - bits, which -bits computes modulo 2^128.
    return fNegative ? "-" + magnitudeDigits(-fBits) : magnitudeDigits(fBits);
}

std::ostream& operator<<(std::ostream& aOut, const StoredInteger& aValue) { return aOut << aValue.toString(); }

std::string toDecimalString(Int128 aValue) { return StoredInteger(aValue).toString(); }

std::string toDecimalString(UInt128 aValue) { return StoredInteger(aValue).toString(); }

}  // namespace FXP
