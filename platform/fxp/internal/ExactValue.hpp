// Exact real-world values as big rationals scaled by a power of two, their quantisation into a
// fixed-point type and their correct rounding to double and single. Internal to the library.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include "fxp/DataType.hpp"
#include "fxp/internal/Bits128.hpp"

namespace FXP {
namespace internal {

// Values of up to 256 bits live inside the object, so the usual intermediate results of slopes,
// biases and 128-bit words need no heap; larger ones grow dynamically. No expression templates,
// so that intermediate expressions are plain values.
using BigInt = boost::multiprecision::number<
    boost::multiprecision::cpp_int_backend<256, 0, boost::multiprecision::signed_magnitude,
                                           boost::multiprecision::unchecked, std::allocator<boost::multiprecision::limb_type>>,
    boost::multiprecision::et_off>;

// num / den * 2^exp, den > 0. Every double, single and fixed-point value is dyadic (den == 1);
// only division results carry another denominator.
struct ExactValue {
    BigInt num;
    BigInt den = 1;
    long exp = 0;
};

BigInt toBigInt(const StoredInteger& aValue);
BigInt toBigInt(UInt128 aBits, bool aSigned);
// aValue must be non-negative and below 2^128.
UInt128 toUInt128(const BigInt& aValue);

// The real-world value slope * Q + bias of canonical stored bits of a fixed-point type.
ExactValue exactOfStored(const DataType& aType, UInt128 aBits);
ExactValue exactOfDouble(double aFinite);
ExactValue exactOfInteger(Int128 aValue);

ExactValue exactAdd(const ExactValue& a, const ExactValue& b);
ExactValue exactSub(const ExactValue& a, const ExactValue& b);
ExactValue exactMul(const ExactValue& a, const ExactValue& b);
// b must be nonzero.
ExactValue exactDiv(const ExactValue& a, const ExactValue& b);
ExactValue exactNeg(const ExactValue& a);
int exactSign(const ExactValue& a);

// Q = round((v - bias) / slope) by aRounding (resolved, never ROUND_SIMPLEST), then the overflow
// mode; returns canonical stored bits of the fixed-point type aType.
UInt128 quantiseExact(const ExactValue& aValue, const DataType& aType, int aRounding, int aOverflow);

// A positive dyadic magnitude * 2^exp rounded to nearest even with the given precision; the
// result's least significant bit is not below 2^aMinExponent (subnormals).
struct RoundedBinary {
    uint64_t mantissa;  // at most 2^aPrecision
    long exponent;
};
RoundedBinary roundToPrecision(UInt128 aMagnitude, long aExponent, int aPrecision, long aMinExponent);

double dyadicToDouble(bool aNegative, UInt128 aMagnitude, long aExponent);
float dyadicToFloat(bool aNegative, UInt128 aMagnitude, long aExponent);
// aValue must be dyadic (den == 1).
double exactToDouble(const ExactValue& aValue);
float exactToFloat(const ExactValue& aValue);

}  // namespace internal
}  // namespace FXP
