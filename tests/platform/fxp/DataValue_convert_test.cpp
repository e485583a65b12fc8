// Conversions between fixed-point, boolean and scaled-double types, and construction from stored
// integers, against exact reference arithmetic.
#include "fxp/DataValue.hpp"

#include <gtest/gtest.h>

#include "FxpReference.hpp"
#include "fxp/Errors.hpp"

using FXP::DataType;
using FXP::DataValue;
using FXP::MathMode;
using FxpRef::BigInt;
using FxpRef::Format;

namespace {

// Signed and unsigned 8-bit formats with fraction lengths -2..10.
std::vector<Format> eightBitFormats()
{
    std::vector<Format> formats;
    for (bool isSigned : {true, false}) {
        for (int fractionLength = -2; fractionLength <= 10; ++fractionLength) {
            // The exponent is the negated fraction length: 10 gives steps of 2^-10, and -2 gives
            // steps of 4.
            formats.push_back({isSigned, 8, -fractionLength});
        }
    }
    return formats;
}

// q * 2^aSourceExp into the binary-point format aTo, in plain 64-bit integers.
int64_t referenceBinaryPointConvert(int64_t q, int aSourceExp, const Format& aTo, int aRounding, int aOverflow)
{
    // Counts the value in target steps as the fraction n / d. Stored 5 with exponent -3 into
    // exponent -1 has k = -2, so 5 / 4 = 1.25 steps. Putting the power of two in the numerator or
    // the denominator keeps both integral and d positive. In the 8-bit sweep |k| is at most 12, so
    // nothing overflows.
    int k = aSourceExp - aTo.exp;
    int64_t n = k >= 0 ? q * (int64_t(1) << k) : q;
    int64_t d = k >= 0 ? 1 : int64_t(1) << -k;
    // Rounding must come before the overflow handling, as it can push a value out of range.
    // Unsigned 255 with exponent -1 is 127.5; rounded up to 128 it no longer fits a signed 8-bit
    // target with exponent 0, and wrapping makes it -128.
    int64_t rounded = FxpRef::roundQuotient<int64_t>(n, d, FxpRef::resolveRounding(aRounding, false));
    return FxpRef::applyOverflow<int64_t>(rounded, aTo, aOverflow);
}

// Checks a.convert(f) for every stored value of every source format, every target and every
// overflow mode under one rounding mode against the rational reference.
void checkConversionsByRational(const std::vector<Format>& aFormats, int aRounding)
{
    // types and grids run parallel to aFormats, so one index selects the format, its DataType and
    // its grid. They are built once because the loops below use them for every value.
    std::vector<DataType> types;
    std::vector<FxpRef::Grid> grids;
    for (const Format& f : aFormats) {
        types.push_back(FxpRef::typeOf(f));
        grids.emplace_back(f);
    }
    // The position in the array is the overflow mode, the same number that applyOverflow receives.
    const MathMode modes[3] = {MathMode(aRounding, 0), MathMode(aRounding, 1), MathMode(aRounding, 2)};
    const int rounding = FxpRef::resolveRounding(aRounding, false);
    int failures = 0;
    for (size_t s = 0; s < aFormats.size(); ++s) {
        const Format& from = aFormats[s];
        for (BigInt q = FxpRef::minStored<BigInt>(from); q <= FxpRef::maxStored<BigInt>(from); ++q) {
            DataValue v = DataValue::fromStored(types[s], FxpRef::storedOf(q));
            FxpRef::Exact real = FxpRef::realOf(from, q);
            for (size_t t = 0; t < aFormats.size(); ++t) {
                // Rounding doesn't depend on the overflow mode, so one rounded value serves all
                // three modes.
                BigInt rounded = FxpRef::roundToGrid(real, grids[t], rounding);
                for (int overflow = 0; overflow < 3; ++overflow) {
                    BigInt expected = FxpRef::applyOverflow<BigInt>(rounded, aFormats[t], overflow);
                    BigInt got = FxpRef::bigOf(v.convert(types[t], modes[overflow]).stored());
                    // The counter only advances on a mismatch, because && stops at a match. The
                    // sweep goes on after a failure but reports the first ten, so that one wrong
                    // case can't flood the log with thousands of messages.
                    if (got != expected && ++failures <= 10) {
                        ADD_FAILURE() << "stored " << q << " of " << FxpRef::describe(from) << " into "
                                      << FxpRef::describe(aFormats[t]) << " rounding " << aRounding << " overflow "
                                      << overflow << ": got " << got << ", expected " << expected;
                    }
                }
            }
        }
    }
}

}  // namespace

// The parameter is the number of a rounding mode, handed unchanged to MathMode and to the
// reference.
class FxpConvertEveryRounding : public ::testing::TestWithParam<int> {};

// Each rounding mode makes 26 formats * 256 values * 26 targets * 3 overflow modes = 519168
// conversions. That is why the expected values come from plain 64-bit integers here and not from
// rational arithmetic.
TEST_P(FxpConvertEveryRounding, EightBitBinaryPointFormatsExhaustively)
{
    const int rounding = GetParam();
    const std::vector<Format> formats = eightBitFormats();
    std::vector<DataType> types;
    for (const Format& f : formats) {
        types.push_back(FxpRef::typeOf(f));
    }
    const MathMode modes[3] = {MathMode(rounding, 0), MathMode(rounding, 1), MathMode(rounding, 2)};
    int failures = 0;
    for (size_t s = 0; s < formats.size(); ++s) {
        const Format& from = formats[s];
        for (int64_t q = FxpRef::minStored<int64_t>(from); q <= FxpRef::maxStored<int64_t>(from); ++q) {
            DataValue v = DataValue::fromStored(types[s], q);
            for (size_t t = 0; t < formats.size(); ++t) {
                for (int overflow = 0; overflow < 3; ++overflow) {
                    // The exponent alone describes the source, which is enough because none of
                    // these formats has a slope or a bias.
                    int64_t expected = referenceBinaryPointConvert(q, from.exp, formats[t], rounding, overflow);
                    int64_t got = v.convert(types[t], modes[overflow]).toCompact();
                    if (got != expected && ++failures <= 10) {
                        ADD_FAILURE() << "stored " << q << " of " << FxpRef::describe(from) << " into "
                                      << FxpRef::describe(formats[t]) << " overflow " << overflow << ": got "
                                      << got << ", expected " << expected;
                    }
                }
            }
        }
    }
}

TEST_P(FxpConvertEveryRounding, SlopeAndBiasFormatsExhaustively)
{
    // Two pure binary-point formats stand among the others, so the sweep also converts into and
    // out of slope and bias scaling. With a bias of -10.0 even an unsigned type reaches below
    // zero: its stored 0 stands for -10.
    const std::vector<Format> formats = {
        {true, 8, -3, 1.5, 0.25},   {false, 8, -2, 1.25, -10.0}, {true, 10, -5, 1.0, 0.5},
        {false, 7, 1, 1.1, 0.0},    {true, 6, -1, 0.75, -3.0},  {true, 8, -4},
        {false, 8, 2},
    };
    checkConversionsByRational(formats, GetParam());
}

TEST_P(FxpConvertEveryRounding, WideWordsWithSmallValuesExhaustively)
{
    // Words wider than 64 bits take the big-number path; these ranges are small enough to sweep.
    const std::vector<Format> formats = {
        {true, 66, -3}, {true, 72, 0, 1.5, 0.25}, {true, 100, -5, 1.25, -1.0}, {true, 128, 1}, {true, 7, -1},
    };
    // Only the stored values of a 7-bit word are swept; the targets keep their full ranges.
    const int rounding = GetParam();
    std::vector<FxpRef::Grid> grids;
    for (const Format& f : formats) {
        grids.emplace_back(f);
    }
    for (const Format& from : formats) {
        // -64..63 is the full range of the narrowest format in the list, the signed 7-bit one, so
        // fromStored accepts every q for every source.
        for (int64_t q = -64; q < 64; ++q) {
            DataValue v = DataValue::fromStored(FxpRef::typeOf(from), q);
            FxpRef::Exact real = FxpRef::realOf(from, q);
            for (size_t t = 0; t < formats.size(); ++t) {
                BigInt rounded = FxpRef::roundToGrid(real, grids[t], FxpRef::resolveRounding(rounding, false));
                for (int overflow = 0; overflow < 3; ++overflow) {
                    BigInt expected = FxpRef::applyOverflow<BigInt>(rounded, formats[t], overflow);
                    BigInt got = FxpRef::bigOf(v.convert(FxpRef::typeOf(formats[t]), MathMode(rounding, overflow)).stored());
                    // This stops at the first mismatch, unlike the counted reports of the two
                    // sweeps above.
                    ASSERT_EQ(got, expected) << q << " of " << FxpRef::describe(from) << " into "
                                             << FxpRef::describe(formats[t]) << " overflow " << overflow;
                }
            }
        }
    }
}

TEST_P(FxpConvertEveryRounding, WideWordsNearTheirEnds)
{
    // Magnitudes of 2^126 and more take the big-number path; neighbouring exponents make ties.
    const std::vector<Format> formats = {
        {true, 128, -1}, {false, 128, -2}, {true, 128, 0}, {false, 100, -3}, {true, 128, 1, 1.25, -0.5}, {true, 8, -2},
    };
    const int rounding = GetParam();
    std::vector<FxpRef::Grid> grids;
    for (const Format& f : formats) {
        grids.emplace_back(f);
    }
    // A full sweep is out of reach with 2^128 stored values, so only selected ones are taken. An
    // example of a tie is 2^127 - 1 with exponent -1: it is 2^126 - 0.5, exactly between two
    // integers, and a double couldn't hold it.
    for (const Format& from : formats) {
        for (const BigInt& q : FxpRef::endsAndMiddle(from, 8)) {
            DataValue v = DataValue::fromStored(FxpRef::typeOf(from), FxpRef::storedOf(q));
            FxpRef::Exact real = FxpRef::realOf(from, q);
            for (size_t t = 0; t < formats.size(); ++t) {
                BigInt rounded = FxpRef::roundToGrid(real, grids[t], FxpRef::resolveRounding(rounding, false));
                for (int overflow = 0; overflow < 3; ++overflow) {
                    BigInt expected = FxpRef::applyOverflow<BigInt>(rounded, formats[t], overflow);
                    BigInt got = FxpRef::bigOf(v.convert(FxpRef::typeOf(formats[t]), MathMode(rounding, overflow)).stored());
                    ASSERT_EQ(got, expected) << q << " of " << FxpRef::describe(from) << " into "
                                             << FxpRef::describe(formats[t]) << " overflow " << overflow;
                }
            }
        }
    }
}

// Range leaves out its end, so the modes run from 0 to 6. The loops up to 7 further down use the
// same count, and a change in the number of rounding modes has to reach all of them.
INSTANTIATE_TEST_SUITE_P(Fxp, FxpConvertEveryRounding, ::testing::Range(0, 7));

TEST(FxpConvert, WideFormatsSampled)
{
    // The exponents run from -200 to 20, so a conversion can move the binary point by up to 220
    // places, more than the widest word has bits. This reaches both results that vanish below the
    // target's step and results far outside its range.
    const std::vector<Format> formats = {
        {true, 32, -10},        {false, 32, 5},       {true, 64, -40},           {false, 64, 0},
        {true, 63, -200},       {true, 100, -60},     {false, 128, -3},          {true, 128, 20},
        {true, 128, -127},      {true, 64, -30, 1.5, 0.125}, {false, 96, -70, 1.0, -3.5}, {true, 16, 3, 0.6, 100.0},
    };
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    for (int sample = 0; sample < 1500; ++sample) {
        const Format& from = formats[rng() % formats.size()];
        // Source and target are drawn independently and can be the same format; the stored integer
        // must then survive every rounding and overflow mode unchanged.
        const Format& to = formats[rng() % formats.size()];
        BigInt q = FxpRef::randomStored(rng, from);
        DataValue v = DataValue::fromStored(FxpRef::typeOf(from), FxpRef::storedOf(q));
        FxpRef::Exact real = FxpRef::realOf(from, q);
        // Each sample runs through all 21 mode pairs, so a value that happens to be a tie or to
        // overflow is tried under every rule.
        for (int rounding = 0; rounding < 7; ++rounding) {
            for (int overflow = 0; overflow < 3; ++overflow) {
                BigInt expected = FxpRef::quantise(real, to, FxpRef::resolveRounding(rounding, false), overflow);
                BigInt got = FxpRef::bigOf(v.convert(FxpRef::typeOf(to), MathMode(rounding, overflow)).stored());
                ASSERT_EQ(got, expected) << "stored " << q << " of " << FxpRef::describe(from) << " into "
                                         << FxpRef::describe(to) << " rounding " << rounding << " overflow "
                                         << overflow;
            }
        }
    }
}

TEST(FxpConvert, FromStoredChecksTheRange)
{
    // A signed type of n bits takes -2^(n-1)..2^(n-1)-1 and an unsigned one 0..2^n-1. The cases
    // sit at these limits and one step past them; a signed one-bit type therefore takes -1 but not
    // 1.
    struct Case {
        DataType type;
        BigInt stored;
        bool fits;
    };
    const BigInt one = 1;
    const Case cases[] = {
        {DataType::intT(true, 8), 127, true},
        {DataType::intT(true, 8), 128, false},
        {DataType::intT(true, 8), -128, true},
        {DataType::intT(true, 8), -129, false},
        {DataType::intT(false, 8), 255, true},
        {DataType::intT(false, 8), -1, false},
        {DataType::intT(true, 1), -1, true},
        {DataType::intT(true, 1), 1, false},
        {DataType::intT(false, 128), (one << 128) - 1, true},
        {DataType::intT(true, 128), (one << 127) - 1, true},
        {DataType::intT(true, 128), one << 127, false},
        {DataType::intT(true, 128), -(one << 127), true},
        {DataType::intT(false, 127), one << 127, false},
        {DataType::booleanT(), 1, true},
        {DataType::booleanT(), 2, false},
        {DataType::scaledDouble(true, 8, -2), 127, true},
        {DataType::scaledDouble(true, 8, -2), 128, false},
    };
    for (const Case& c : cases) {
        // StoredInteger has to carry the sign apart from the 128 bits: 2^127 and -2^127 share the
        // same 128-bit pattern, yet only the second fits a signed 128-bit type.
        FXP::StoredInteger s = FxpRef::storedOf(c.stored);
        if (c.fits) {
            DataValue v = DataValue::fromStored(c.type, s);
            // A scaled double is range-checked like its fixed-point counterpart but then holds the
            // real value, so doubleValue is compared instead of stored: 127 with exponent -2 is
            // 31.75.
            if (c.type.isScaledDouble()) {
                EXPECT_EQ(v.doubleValue(), std::ldexp(c.stored.convert_to<double>(), c.type.fixedExponent()));
            } else {
                EXPECT_EQ(FxpRef::bigOf(v.stored()), c.stored) << c.type;
            }
        } else {
            EXPECT_THROW(DataValue::fromStored(c.type, s), FXP::StoredOutOfRange) << c.type << " " << c.stored;
        }
    }
    // The floating types have no stored integer at all, so the error is InvalidOperation, not a
    // range error.
    EXPECT_THROW(DataValue::fromStored(DataType::doubleT(), 1), FXP::InvalidOperation);
    EXPECT_THROW(DataValue::fromStored(DataType::singleT(), 1), FXP::InvalidOperation);
}

TEST(FxpConvert, CompactStoredIntegers)
{
    // A compact value is a stored integer passed as int64_t. For unsigned types of 64 bits or more
    // it is read as uint64_t, so -1 means 2^64 - 1; in the 100-bit type the upper bits stay zero.
    // A narrower unsigned type refuses -1.
    struct Case {
        DataType type;
        int64_t compact;
        BigInt stored;  // 0 with fits false: throws
        bool fits;
    };
    const BigInt one = 1;
    const Case cases[] = {
        {DataType::intT(true, 8), -128, -128, true},
        {DataType::intT(true, 8), 128, 0, false},
        {DataType::intT(false, 8), 255, 255, true},
        {DataType::intT(false, 8), -1, 0, false},
        {DataType::intT(false, 64), -1, (one << 64) - 1, true},
        {DataType::intT(false, 64), INT64_MIN, one << 63, true},
        {DataType::intT(true, 64), INT64_MIN, -(one << 63), true},
        {DataType::intT(true, 128), -5, -5, true},
        {DataType::intT(false, 100), -1, (one << 64) - 1, true},
        {DataType::intT(true, 33), int64_t(1) << 32, 0, false},
        {DataType::booleanT(), 1, 1, true},
    };
    for (const Case& c : cases) {
        if (c.fits) {
            DataValue v = DataValue::fromCompact(c.type, c.compact);
            EXPECT_EQ(FxpRef::bigOf(v.stored()), c.stored) << c.type << " " << c.compact;
            // The way back must return the same int64_t, including the negative numbers that stand
            // for large unsigned ones.
            EXPECT_EQ(v.toCompact(), c.compact) << c.type;
        } else {
            EXPECT_THROW(DataValue::fromCompact(c.type, c.compact), FXP::StoredOutOfRange) << c.type << " "
                                                                                           << c.compact;
        }
    }
    // toCompact throws instead of dropping bits. The signed limit is the range of int64_t, while
    // an unsigned value may use all 64 bits, so 2^64 is the first to fail.
    EXPECT_THROW(DataValue::fromStored(DataType::intT(true, 100), FxpRef::storedOf(one << 70)).toCompact(),
                 FXP::StoredOutOfRange);
    EXPECT_THROW(DataValue::fromStored(DataType::intT(false, 100), FxpRef::storedOf(one << 64)).toCompact(),
                 FXP::StoredOutOfRange);
}

TEST(FxpConvert, BooleansToAndFromFixedPoint)
{
    // Truth follows the real value and not the stored integer: with bias -0.75 the stored 0 stands
    // for -0.75 and is true.
    const std::vector<Format> formats = {{true, 8, -2}, {false, 4, 1}, {true, 8, -3, 1.5, -0.75}, {true, 1, 0}};
    for (const Format& f : formats) {
        DataType t = FxpRef::typeOf(f);
        for (BigInt q = FxpRef::minStored<BigInt>(f); q <= FxpRef::maxStored<BigInt>(f); ++q) {
            DataValue v = DataValue::fromStored(t, FxpRef::storedOf(q));
            // Testing the numerator of the exact value avoids any rounding to zero.
            bool nonzero = FxpRef::realOf(f, q).num != 0;
            EXPECT_EQ(v.convert(DataType::booleanT(), MathMode()).toCompact(), nonzero ? 1 : 0) << f.exp << " " << q;
            EXPECT_EQ(v.toBool(), nonzero);
            EXPECT_EQ(v.isZero(), !nonzero);
        }
        for (bool b : {false, true}) {
            for (int rounding = 0; rounding < 7; ++rounding) {
                for (int overflow = 0; overflow < 3; ++overflow) {
                    // True is quantised like the number 1. In the format with exponent 1 it is
                    // half a step, so the rounding mode decides between stored 0 and 1. The signed
                    // one-bit format can't hold 1: saturation gives 0 and wrapping gives -1.
                    BigInt expected = FxpRef::quantise(FxpRef::integer(b ? 1 : 0), f, FxpRef::resolveRounding(rounding, false), overflow);
                    EXPECT_EQ(FxpRef::bigOf(DataValue::fromBool(t, b, MathMode(rounding, overflow)).stored()), expected)
                        << FxpRef::describe(f) << " " << b << " " << rounding << " " << overflow;
                }
            }
        }
    }
}

TEST(FxpConvert, ScaledDoubleHoldsTheValueUnquantised)
{
    DataType scaled = DataType::scaledDouble(true, 8, -2);
    // With this mode the fixed-point type of the same shape would turn 0.3 into 0.25 and 1e6 into
    // 31.75, so the checks would notice if the mode were applied.
    MathMode mode = MathMode::nearSaturate();
    // Neither rounded onto the grid of 0.25 nor limited to the 8-bit range.
    EXPECT_EQ(DataValue::fromDouble(scaled, 0.3, mode).toDouble(), 0.3);
    EXPECT_EQ(DataValue::fromDouble(scaled, 1e6, mode).toDouble(), 1e6);
    DataValue big = DataValue::fromStored(DataType::intT(true, 64), INT64_MAX);
    // The one rounding left is that of the double itself: 2^63 - 1 needs 63 significant bits and
    // becomes 2^63.
    EXPECT_EQ(big.convert(scaled, mode).toDouble(), 9223372036854775808.0);
    // Into fixed point a scaled double quantises like fixed point: simplest is floor here.
    const Format to{true, 8, -2};
    // With steps of 0.25, 0.125 and -0.125 are ties, and 100.0 needs stored 400, which wraps to
    // -112. 31.9 is 127.6 steps: rounded down it fits as 127, rounded up it gives 128 and
    // overflows.
    for (double x : {0.3, -0.3, 0.125, -0.125, 100.0, -100.0, 31.9}) {
        for (int rounding = 0; rounding < 7; ++rounding) {
            for (int overflow = 0; overflow < 3; ++overflow) {
                BigInt expected = FxpRef::quantise(FxpRef::exactOf(x), to, FxpRef::resolveRounding(rounding, false),
                                                   overflow);
                // The first step stores x untouched, so only the MathMode given to convert shapes
                // the result.
                DataValue v = DataValue::fromDouble(scaled, x, mode).convert(FxpRef::typeOf(to), MathMode(rounding, overflow));
                EXPECT_EQ(FxpRef::bigOf(v.stored()), expected) << x << " " << rounding << " " << overflow;
            }
        }
    }
}

TEST(FxpConvert, TextShowsValueStoredIntegerAndType)
{
    // The real value comes first, 5 * 2^-2 = 1.25, then the stored integer and the type. Double
    // and boolean values print without the stored part. The comparison is on the exact text, so
    // any change to the layout has to be made here too.
    EXPECT_EQ(DataValue::fromStored(DataType::fixpt(true, 8, -2), 5).toString(), "1.25 (stored 5) fixpt<s,8,-2>");
    EXPECT_EQ(DataValue::fromDouble(DataType::doubleT(), -0.5, MathMode()).toString(), "-0.5 double");
    EXPECT_EQ(DataValue::fromBool(DataType::booleanT(), true, MathMode()).toString(), "1 boolean");
}
