// Inputs that tell floating-point rounding functions apart, seeded random inputs, and references
// computed without the coders' formulas: the C library and exact arithmetic on doubles.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace qxtest {

// The bits below the binary point of a floating type: 52 for double, 23 for single. From 2^p
// on every value is an integer.
inline int fractionBits(bool aSingle) { return aSingle ? 23 : 52; }

// The largest value below 0.5: 0.49999999999999994 in double.
inline double largestBelowHalf(bool aSingle) { return 0.5 - std::ldexp(1.0, aSingle ? -25 : -54); }

// A value as the floating type holds it: rounded to nearest, magnitudes from FLT_MAX and half
// its last place on infinite (a conversion the language leaves undefined).
inline double inType(double aValue, bool aSingle)
{
    if (!aSingle || std::isnan(aValue)) {
        return aValue;
    }
    if (std::fabs(aValue) >= std::ldexp(1.0, 128) - std::ldexp(1.0, 103)) {
        return std::copysign(HUGE_VAL, aValue);
    }
    return static_cast<float>(aValue);
}

// +-0, +-0.3, +-0.5, +-1.5, +-2.5, +-(the largest value below 0.5), odd and even integers and
// halves around 2^p, 2^(p+1) and 2^23, the largest finite values, the infinities and NaN; each
// as the type holds it.
inline std::vector<double> roundingSpecialValues(bool aSingle)
{
    int p = fractionBits(aSingle);
    double big = aSingle ? FLT_MAX : DBL_MAX;
    std::vector<double> magnitudes = {0.0, 0.3, 0.5, 1.5, 2.5, 3.5, 0.7, 1.0, 2.0, largestBelowHalf(aSingle),
                                      0.5 + std::ldexp(1.0, aSingle ? -24 : -53), big, HUGE_VAL};
    for (int e : {23, 24, p, p + 1}) {
        double t = std::ldexp(1.0, e);
        for (double d : {-2.0, -1.5, -1.0, -0.5, 0.0, 1.0, 2.0, 3.0}) {
            magnitudes.push_back(t + d);
        }
    }
    std::vector<double> values;
    for (double m : magnitudes) {
        values.push_back(inType(m, aSingle));
        values.push_back(inType(-m, aSingle));
    }
    values.push_back(std::nan(""));
    return values;
}

// aCount values of random sign whose magnitudes spread over the binades 2^-3 to 2^(p+2), with
// random bits below the point; every other one is a multiple of 0.5 (ties and integers).
inline std::vector<double> roundingRandomValues(uint64_t aSeed, int aCount, bool aSingle)
{
    std::mt19937_64 random(aSeed);
    int p = fractionBits(aSingle);
    std::uniform_int_distribution<int> binade(-3, p + 2);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<double> values;
    for (int n = 0; n < aCount; ++n) {
        double v = inType(std::ldexp(mantissa(random), binade(random)), aSingle);
        if (n % 2 == 1) {
            v = inType(std::floor(v) + (random() % 2 ? 0.5 : 0.0), aSingle);
        }
        values.push_back(random() % 2 ? -v : v);
    }
    return values;
}

// Odd integers with 2^p <= |u| < 2^(p+1): adding 0.5 to them rounds to their even neighbour.
inline bool isOddIntegerNextToTheLimit(double aU, bool aSingle)
{
    double a = std::fabs(aU);
    int p = fractionBits(aSingle);
    return a >= std::ldexp(1.0, p) && a < std::ldexp(1.0, p + 1) && std::fmod(a, 2.0) == 1.0;
}

// floor(u + 1/2) without rounding the sum: f + 1/2 and f + 1 are exact for |f| < 2^52, and a
// value from 2^52 on is an integer. A zero result keeps the sign of u; NaN and infinities pass.
inline double exactNearest(double aU)
{
    if (!std::isfinite(aU) || std::fabs(aU) >= std::ldexp(1.0, 52)) {
        return aU;
    }
    double f = std::floor(aU);
    double r = aU >= f + 0.5 ? f + 1.0 : f;
    return r == 0 ? std::copysign(0.0, aU) : r;
}

// C's nearbyint in the default rounding mode: to nearest, ties to even.
inline double tiesToEven(double aU) { return std::nearbyint(aU); }

// The short convergent form: a zero result is +0, and the odd integers next to the limit move up
// to their even neighbour.
inline double shortConvergent(double aU, bool aSingle)
{
    if (isOddIntegerNextToTheLimit(aU, aSingle)) {
        return aU + 1.0;
    }
    double r = tiesToEven(aU);
    return r == 0 ? 0.0 : r;
}

// The short nearest form floor(u + 0.5): as the exact form but a zero result is +0, the largest
// value below 0.5 gives 1 and the odd integers next to the limit move up by one.
inline double shortNearest(double aU, bool aSingle)
{
    if (isOddIntegerNextToTheLimit(aU, aSingle)) {
        return aU + 1.0;
    }
    if (aU == largestBelowHalf(aSingle)) {
        return 1.0;
    }
    double r = exactNearest(aU);
    return r == 0 ? 0.0 : r;
}

// The short round form: C's round except +0 for -0 and +-1 for +-(the largest value below 0.5).
inline double shortRound(double aU, bool aSingle)
{
    if (std::fabs(aU) == largestBelowHalf(aSingle)) {
        return std::copysign(1.0, aU);
    }
    double r = std::round(aU);
    return (aU == 0) ? 0.0 : r;
}

}  // namespace qxtest
