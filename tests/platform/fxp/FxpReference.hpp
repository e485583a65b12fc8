// Reference arithmetic for the fixed-point tests: rounding, overflow, real-world values and
// nearest floating-point values written directly from their definitions with exact integer
// fractions. Nothing here calls the arithmetic under test.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fxp/DataType.hpp"
#include "fxp/StoredInteger.hpp"

namespace FxpRef {

// Up to 512 bits inside the object: the reference's fractions then need no heap.
using BigInt = boost::multiprecision::number<
    boost::multiprecision::cpp_int_backend<512, 0, boost::multiprecision::signed_magnitude,
                                           boost::multiprecision::unchecked, std::allocator<boost::multiprecision::limb_type>>>;

// Mode numbers as the IR stores them.
enum : int { ZERO = 0, NEAREST = 1, CEILING = 2, FLOOR = 3, SIMPLEST = 4, ROUND = 5, CONVERGENT = 6 };
enum : int { WRAP = 0, SATURATE = 1, PORTABLE_WRAP = 2 };

// A fixed-point format: real-world value slope * 2^exp * Q + bias.
struct Format {
    bool isSigned;
    unsigned wl;
    int exp;
    double slope = 1.0;
    double bias = 0.0;
};

inline FXP::DataType typeOf(const Format& f) { return FXP::DataType::fixpt(f.isSigned, f.wl, f.exp, f.slope, f.bias); }

inline std::string describe(const Format& f)
{
    return std::string(f.isSigned ? "s" : "u") + std::to_string(f.wl) + " exp " + std::to_string(f.exp) +
           " slope " + std::to_string(f.slope) + " bias " + std::to_string(f.bias);
}

// Simplest is floor, except toward zero for division results and floating-point sources.
inline int resolveRounding(int aRounding, bool aTowardZero)
{
    return aRounding == SIMPLEST ? (aTowardZero ? ZERO : FLOOR) : aRounding;
}

template <class Int>
Int floorDiv(const Int& n, const Int& d)  // d > 0
{
    Int q = n / d;
    if (q * d != n && n < 0) {
        q -= 1;
    }
    return q;
}

// n / d rounded to an integer by a resolved rounding mode.
template <class Int>
Int roundQuotient(Int n, Int d, int aRounding)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Int two = 2;
    switch (aRounding) {
    case FLOOR:
        return floorDiv(n, d);
    case CEILING:
        return Int(-floorDiv(Int(-n), d));
    case ZERO:
        return n < 0 ? Int(-floorDiv(Int(-n), d)) : floorDiv(n, d);
    case NEAREST:  // floor(x + 1/2)
        return floorDiv(Int(two * n + d), Int(two * d));
    case ROUND:  // |x| + 1/2 truncated, with the sign of x
        return n < 0 ? Int(-floorDiv(Int(-two * n + d), Int(two * d))) : floorDiv(Int(two * n + d), Int(two * d));
    default: {  // CONVERGENT
        Int f = floorDiv(n, d);
        Int twiceFraction = two * (n - f * d);
        if (twiceFraction < d) {
            return f;
        }
        if (twiceFraction > d) {
            return Int(f + 1);
        }
        return f % 2 == 0 ? f : Int(f + 1);
    }
    }
}

template <class Int>
Int minStored(const Format& f)
{
    return f.isSigned ? Int(-(Int(1) << (f.wl - 1))) : Int(0);
}

template <class Int>
Int maxStored(const Format& f)
{
    return f.isSigned ? Int((Int(1) << (f.wl - 1)) - 1) : Int((Int(1) << f.wl) - 1);
}

// The stored-integer range of a format, computed once.
template <class Int>
struct Range {
    Int lo;
    Int hi;
    Int span;
    explicit Range(const Format& f) : lo(minStored<Int>(f)), hi(maxStored<Int>(f)), span(Int(1) << f.wl) {}
};

template <class Int>
Int applyOverflow(const Int& q, const Range<Int>& r, int aOverflow)
{
    if (q >= r.lo && q <= r.hi) {
        return q;
    }
    if (aOverflow == SATURATE) {
        return q < r.lo ? r.lo : r.hi;
    }
    Int offset = Int(q - r.lo) % r.span;
    if (offset < 0) {
        offset += r.span;
    }
    return Int(offset + r.lo);
}

template <class Int>
Int applyOverflow(const Int& q, const Format& f, int aOverflow)
{
    return applyOverflow<Int>(q, Range<Int>(f), aOverflow);
}

// n / d with d > 0, kept unreduced: every operation is a few integer multiplications.
template <class Int>
struct Frac {
    Int num;
    Int den;
};

template <class Int>
Frac<Int> operator+(const Frac<Int>& a, const Frac<Int>& b)
{
    return {Int(a.num * b.den + b.num * a.den), Int(a.den * b.den)};
}

template <class Int>
Frac<Int> operator-(const Frac<Int>& a, const Frac<Int>& b)
{
    return {Int(a.num * b.den - b.num * a.den), Int(a.den * b.den)};
}

template <class Int>
Frac<Int> operator*(const Frac<Int>& a, const Frac<Int>& b)
{
    return {Int(a.num * b.num), Int(a.den * b.den)};
}

template <class Int>
Frac<Int> operator/(const Frac<Int>& a, const Frac<Int>& b)  // b nonzero
{
    Frac<Int> r{Int(a.num * b.den), Int(a.den * b.num)};
    if (r.den < 0) {
        r.num = -r.num;
        r.den = -r.den;
    }
    return r;
}

// -1, 0 or 1.
template <class Int>
int compare(const Frac<Int>& a, const Frac<Int>& b)
{
    Int left = a.num * b.den;
    Int right = b.num * a.den;
    return left < right ? -1 : (left > right ? 1 : 0);
}

using Exact = Frac<BigInt>;

inline Exact pow2(long e)
{
    return e >= 0 ? Exact{BigInt(1) << e, 1} : Exact{1, BigInt(1) << -e};
}

inline Exact integer(const BigInt& q) { return {q, 1}; }

// The exact value of a finite double.
inline Exact exactOf(double x)
{
    int e = 0;
    double m = std::frexp(x, &e);
    auto mantissa = static_cast<long long>(std::ldexp(m, 53));
    return integer(mantissa) * pow2(e - 53);
}

inline Exact realOf(const Format& f, const BigInt& q)
{
    return exactOf(f.slope) * pow2(f.exp) * integer(q) + exactOf(f.bias);
}

// The grid of a format: real-world value = step * Q + bias.
struct Grid {
    Exact bias;
    Exact step;
    explicit Grid(const Format& f) : bias(exactOf(f.bias)), step(exactOf(f.slope) * pow2(f.exp)) {}
};

// round((r - bias) / step) by a resolved rounding mode, before overflow.
inline BigInt roundToGrid(const Exact& r, const Grid& g, int aRounding)
{
    Exact x = (r - g.bias) / g.step;
    return roundQuotient<BigInt>(x.num, x.den, aRounding);
}

// round((r - bias) / slope) by the resolved rounding mode, then the overflow mode.
inline BigInt quantise(const Exact& r, const Format& f, int aRounding, int aOverflow)
{
    return applyOverflow<BigInt>(roundToGrid(r, Grid(f), aRounding), f, aOverflow);
}

// The nearest float or double to r, ties to the even significand; overflow gives infinity.
// The nearest float or double to x, ties to the even significand; overflow gives infinity and a
// negative value that rounds to zero gives -0.
template <class F>
F nearest(const Exact& x)
{
    constexpr int precision = std::numeric_limits<F>::digits;
    constexpr long minQuantum = std::numeric_limits<F>::min_exponent - precision;
    constexpr long maxExponent = std::numeric_limits<F>::max_exponent;
    if (x.num == 0) {
        return F(0);
    }
    const BigInt n = abs(x.num);
    const BigInt& d = x.den;
    // 2^e <= n / d < 2^(e+1)
    long e = static_cast<long>(msb(n)) - static_cast<long>(msb(d));
    if (e >= 0 ? n < BigInt(d << e) : BigInt(n << -e) < d) {
        --e;
    }
    // n / d = (m + r / den) * 2^quantum with 0 <= r < den
    const long quantum = std::max(e - precision + 1, minQuantum);
    const BigInt num = quantum >= 0 ? n : BigInt(n << -quantum);
    const BigInt den = quantum >= 0 ? BigInt(d << quantum) : d;
    BigInt m = num / den;
    const BigInt twiceRemainder = 2 * (num - m * den);
    if (twiceRemainder > den || (twiceRemainder == den && m % 2 != 0)) {
        m += 1;
    }
    F value = m != 0 && static_cast<long>(msb(m)) + quantum >= maxExponent
                  ? std::numeric_limits<F>::infinity()
                  : std::ldexp(static_cast<F>(m.convert_to<long long>()), static_cast<int>(quantum));
    return x.num < 0 ? -value : value;
}

inline BigInt bigOf(const FXP::StoredInteger& s)
{
    BigInt v = BigInt(static_cast<uint64_t>(s.bits() >> 64)) << 64;
    v += static_cast<uint64_t>(s.bits());
    if (s.isNegative()) {
        v -= BigInt(1) << 128;
    }
    return v;
}

inline FXP::StoredInteger storedOf(const BigInt& v)
{
    BigInt wrapped = v < 0 ? BigInt(v + (BigInt(1) << 128)) : v;
    BigInt mask64 = (BigInt(1) << 64) - 1;
    FXP::UInt128 bits = (static_cast<FXP::UInt128>(static_cast<uint64_t>(BigInt(wrapped >> 64))) << 64) |
                        static_cast<uint64_t>(BigInt(wrapped & mask64));
    return FXP::StoredInteger::fromBits(bits, v < 0);
}

// The seed of the random samples: FXP_TEST_SEED when set, otherwise a fixed value.
inline uint64_t testSeed()
{
    const char* text = std::getenv("FXP_TEST_SEED");
    return text != nullptr ? std::strtoull(text, nullptr, 0) : 20240611u;
}

// A stored integer of f, drawn so that small magnitudes, full-width values and the range ends
// all occur often.
inline BigInt randomStored(std::mt19937_64& rng, const Format& f)
{
    BigInt lo = minStored<BigInt>(f);
    BigInt hi = maxStored<BigInt>(f);
    switch (rng() % 8) {
    case 0:
        return rng() % 2 == 0 ? lo : hi;
    case 1: {
        BigInt v = BigInt(static_cast<int>(rng() % 5)) - 2;
        return v < lo ? lo : (v > hi ? hi : v);
    }
    default:
        break;
    }
    unsigned bits = 1 + static_cast<unsigned>(rng() % f.wl);
    BigInt v = 0;
    for (unsigned done = 0; done < bits; done += 64) {
        v = (v << 64) | BigInt(rng());
    }
    v &= (BigInt(1) << bits) - 1;
    if (f.isSigned && rng() % 2 == 0) {
        v = -v - 1;
    }
    return v < lo ? lo : (v > hi ? hi : v);
}

// The ends of a format's range and the values around zero: aCount stored integers each.
inline std::vector<BigInt> endsAndMiddle(const Format& f, int aCount)
{
    std::vector<BigInt> values;
    BigInt lo = minStored<BigInt>(f);
    BigInt hi = maxStored<BigInt>(f);
    for (int i = 0; i < aCount; ++i) {
        values.push_back(lo + i);
        values.push_back(hi - i);
    }
    for (BigInt middle = -aCount / 2; middle < aCount - aCount / 2; ++middle) {
        if (middle >= lo && middle <= hi) {
            values.push_back(middle);
        }
    }
    return values;
}

// Doubles over the whole range: small integers and fractions, subnormals, huge values.
inline double randomDouble(std::mt19937_64& rng, int aMinExponent = -1080, int aMaxExponent = 1024)
{
    double m = static_cast<double>(rng() >> 11) / 9007199254740992.0;  // [0, 1) with 53 bits
    int e = aMinExponent + static_cast<int>(rng() % static_cast<uint64_t>(aMaxExponent - aMinExponent + 1));
    if (rng() % 4 == 0) {
        m = std::floor(m * 64.0) / 16.0;  // short fractions that hit ties
        e = static_cast<int>(rng() % 12) - 4;
    }
    double x = std::ldexp(m, e);
    return rng() % 2 == 0 ? -x : x;
}

}  // namespace FxpRef
