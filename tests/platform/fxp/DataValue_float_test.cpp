// Doubles and singles: quantisation of floating-point sources, NaN and infinities, signed zeros,
// subnormals, correct rounding of fixed-point values, and IEEE arithmetic into float results.
#include "fxp/DataValue.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "FxpReference.hpp"
#include "fxp/Errors.hpp"

using FXP::DataType;
using FXP::DataValue;
using FXP::MathMode;
using FxpRef::BigInt;
using FxpRef::Exact;
using FxpRef::Format;

namespace {

const double INF = std::numeric_limits<double>::infinity();
// NaN compares unequal to everything, itself included, so results that may be NaN are checked
// through sameBits or std::isnan, not with ==.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Stricter than == for zeros and looser for NaN: 0.0 and -0.0 differ here because the sign bit is
// compared, while two NaNs match whatever their sign or payload.
bool sameBits(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Both arguments must have the same type. A call that mixes float and double is ambiguous between
// the two overloads and does not compile, which stops a result being widened unnoticed before its
// bits are compared.
bool sameBits(float a, float b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

float randomFloat(std::mt19937_64& rng)
{
    // Every finite float bit pattern is equally likely: normal, subnormal, zero, both signs.
    for (;;) {
        // The generator yields 64 bits and the low 32 become the pattern. Drawing patterns instead
        // of values makes tiny and huge exponents as frequent as those near 1.
        uint32_t bits = static_cast<uint32_t>(rng());
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof(f));
        // Infinities and NaNs are the patterns whose eight exponent bits are all ones, 1 in 256,
        // so a redraw is rare and the loop ends quickly.
        if (std::isfinite(f)) {
            return f;
        }
    }
}

// The formats that floating-point sources are quantised into.
const std::vector<Format>& quantisationFormats()
{
    // The exponents are chosen against the range of double. Step 2^-1074 is the smallest
    // subnormal, so each finite double is a whole number of steps there. With 128 unsigned bits at
    // 2^900 no finite positive double overflows, whereas 24 signed bits at 2^1000 end near 2^1023
    // and the largest double does. The rows with slope and bias put most values off the grid.
    static const std::vector<Format> formats = {
        {true, 8, -2},   {false, 16, -4},    {true, 32, -20},           {true, 64, -1074},
        {false, 64, 0},  {true, 128, -64},   {false, 128, 900},         {true, 16, -6, 1.5, 0.25},
        {true, 64, -40, 1.1, -7.5},          {true, 24, 1000},          {false, 100, -1100, 1.25, 3.0},
    };
    return formats;
}

// Compares fromDouble with the exact reference for 11 formats, 7 rounding modes and 3 overflow
// modes, 231 checks for one value. x must be finite, since exactOf takes it apart with frexp. A
// failed ASSERT leaves only this helper, so the calling test goes on to its next value.
void checkQuantisedDouble(double x, uint64_t aSample)
{
    const Exact exact = FxpRef::exactOf(x);
    for (const Format& f : quantisationFormats()) {
        const DataType t = FxpRef::typeOf(f);
        const FxpRef::Grid grid(f);
        for (int m = 0; m < 7; ++m) {
            // Rounding comes before overflow and does not depend on it, so one rounded integer
            // serves the three overflow modes. The argument true marks a floating-point source,
            // for which mode 4 rounds toward zero: -0.125 on a grid of 0.25 is -0.5 steps and
            // becomes 0, where floor would give -1.
            BigInt rounded = FxpRef::roundToGrid(exact, grid, FxpRef::resolveRounding(m, true));
            for (int o = 0; o < 3; ++o) {
                BigInt expected = FxpRef::applyOverflow<BigInt>(rounded, f, o);
                ASSERT_EQ(FxpRef::bigOf(DataValue::fromDouble(t, x, MathMode(m, o)).stored()), expected)
                    << x << " into " << FxpRef::describe(f) << " rounding " << m << " overflow " << o << " sample "
                    << aSample;
            }
        }
    }
}

}  // namespace

TEST(FxpFloat, DoublesQuantiseExactlyIntoFixedPoint)
{
    // The seed goes into the failure trace, so a failing run can be repeated by setting
    // FXP_TEST_SEED to the printed number.
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    // Several of these are ties on some grid: 0.5, 1.5 and -2.5 with step 1, and 0.375 and -0.125
    // with step 0.25, as 0.375 / 0.25 = 1.5. The negative ones also leave the range of the
    // unsigned formats and so reach the overflow step.
    const double edgeValues[] = {0.0, -0.0, 0.5, -0.5, 1.5, -2.5, 0.25, 0.375, -0.125,
                               std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    // The count runs on through both loops: 0 to 12 are the edge values and 13 is the first random
    // one. Together with the seed it identifies a failing sample.
    uint64_t sample = 0;
    for (double x : edgeValues) {
        checkQuantisedDouble(x, sample++);
    }
    for (int i = 0; i < 150; ++i) {
        checkQuantisedDouble(FxpRef::randomDouble(rng), sample++);
    }
}

TEST(FxpFloat, SinglesQuantiseExactlyIntoFixedPoint)
{
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 150; ++i) {
        const float f = randomFloat(rng);
        // Widening a float to double is exact, so the reference for doubles serves singles without
        // a rounding of its own.
        const Exact exact = FxpRef::exactOf(static_cast<double>(f));
        for (const Format& fmt : quantisationFormats()) {
            // Modes are drawn for each pair of value and format instead of being looped over. The
            // draws come from the same generator as the samples, so adding or removing one changes
            // all later values for a given seed.
            const int m = static_cast<int>(rng() % 7);
            const int o = static_cast<int>(rng() % 3);
            BigInt expected = FxpRef::quantise(exact, fmt, FxpRef::resolveRounding(m, true), o);
            // The value is also held as a single first, so that two routes are compared with the
            // same expected integer: fromFloat straight into the fixed-point type, and convert
            // from a stored single.
            DataValue single = DataValue::fromFloat(DataType::singleT(), f, MathMode());
            EXPECT_EQ(FxpRef::bigOf(DataValue::fromFloat(FxpRef::typeOf(fmt), f, MathMode(m, o)).stored()), expected)
                << f << " " << FxpRef::describe(fmt) << " " << m << " " << o;
            EXPECT_EQ(FxpRef::bigOf(single.convert(FxpRef::typeOf(fmt), MathMode(m, o)).stored()), expected)
                << f << " " << FxpRef::describe(fmt) << " " << m << " " << o;
        }
    }
}

TEST(FxpFloat, NaNIsZeroAndInfinitiesAreTheBoundsInEveryMode)
{
    // A copy, because the list behind quantisationFormats is shared by the other tests and must
    // not gain the extra format.
    std::vector<Format> formats = quantisationFormats();
    // With step 0.25 and bias 5, real-world zero is the stored integer (0 - 5) / 0.25 = -20. NaN
    // must give that integer here, which tells real-world zero apart from a stored 0.
    formats.push_back({true, 8, -2, 1.0, 5.0});  // real-world zero lies outside this range
    const MathMode anyMode;
    for (const Format& f : formats) {
        const DataType t = FxpRef::typeOf(f);
        // The order matters to the loop over k below: rows are double, single and scaled double,
        // and columns are NaN, plus infinity and minus infinity.
        const DataValue sources[][3] = {
            {DataValue::fromDouble(DataType::doubleT(), NaN, anyMode), DataValue::fromDouble(DataType::doubleT(), INF, anyMode),
             DataValue::fromDouble(DataType::doubleT(), -INF, anyMode)},
            {DataValue::fromDouble(DataType::singleT(), NaN, anyMode), DataValue::fromDouble(DataType::singleT(), INF, anyMode),
             DataValue::fromDouble(DataType::singleT(), -INF, anyMode)},
            {DataValue::fromDouble(DataType::scaledDouble(true, 8), NaN, anyMode),
             DataValue::fromDouble(DataType::scaledDouble(true, 8), INF, anyMode),
             DataValue::fromDouble(DataType::scaledDouble(true, 8), -INF, anyMode)},
        };
        for (int m = 0; m < 7; ++m) {
            for (int o = 0; o < 3; ++o) {
                const MathMode mode(m, o);
                // NaN: real-world zero quantised by the mode (as from a floating-point source).
                BigInt zero = FxpRef::quantise(FxpRef::integer(0), f, FxpRef::resolveRounding(m, true), o);
                // A scaled double does not count as a floating-point source when mode 4 is
                // resolved, so it rounds to the floor. In the format with slope 1.5, exponent -6
                // and bias 0.25, zero lies at -10.67 steps: zero is then -10 and zeroScaled is
                // -11.
                BigInt zeroScaled = FxpRef::quantise(FxpRef::integer(0), f, FxpRef::resolveRounding(m, false), o);
                // The bounds are used directly, without applyOverflow, since infinities must land
                // on them under the wrapping modes too.
                BigInt hi = FxpRef::maxStored<BigInt>(f);
                BigInt lo = FxpRef::minStored<BigInt>(f);
                EXPECT_EQ(FxpRef::bigOf(DataValue::fromDouble(t, NaN, mode).stored()), zero) << FxpRef::describe(f);
                EXPECT_EQ(FxpRef::bigOf(DataValue::fromFloat(t, std::numeric_limits<float>::quiet_NaN(), mode).stored()), zero);
                EXPECT_EQ(FxpRef::bigOf(DataValue::fromDouble(t, INF, mode).stored()), hi);
                EXPECT_EQ(FxpRef::bigOf(DataValue::fromDouble(t, -INF, mode).stored()), lo);
                EXPECT_EQ(FxpRef::bigOf(DataValue::fromFloat(t, -std::numeric_limits<float>::infinity(), mode).stored()), lo);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(FxpRef::bigOf(sources[k][0].convert(t, mode).stored()), k == 2 ? zeroScaled : zero);
                    EXPECT_EQ(FxpRef::bigOf(sources[k][1].convert(t, mode).stored()), hi);
                    EXPECT_EQ(FxpRef::bigOf(sources[k][2].convert(t, mode).stored()), lo);
                }
            }
        }
    }
    // A boolean target follows the same idea: NaN counts as zero and gives false, while an
    // infinity of either sign is nonzero and gives true.
    EXPECT_FALSE(DataValue::fromDouble(DataType::booleanT(), NaN, anyMode).toBool());
    EXPECT_TRUE(DataValue::fromDouble(DataType::booleanT(), -INF, anyMode).toBool());
    EXPECT_FALSE(DataValue::fromDouble(DataType::doubleT(), NaN, anyMode).convert(DataType::booleanT(), anyMode).toBool());
    EXPECT_TRUE(DataValue::fromDouble(DataType::singleT(), INF, anyMode).convert(DataType::booleanT(), anyMode).toBool());
}

TEST(FxpFloat, SignedZeros)
{
    const MathMode mode;
    const DataType fixed = DataType::fixpt(true, 16, -8);
    // A stored integer has a single zero, so the sign of -0.0 is lost on the way into fixed point.
    EXPECT_EQ(FxpRef::bigOf(DataValue::fromDouble(fixed, -0.0, mode).stored()), 0);
    EXPECT_TRUE(sameBits(DataValue::fromDouble(DataType::doubleT(), -0.0, mode).toDouble(), -0.0));
    EXPECT_TRUE(sameBits(DataValue::fromDouble(DataType::singleT(), -0.0, mode).toFloat(), -0.0f));
    const DataValue fixedZero = DataValue::fromStored(fixed, 0);
    EXPECT_TRUE(sameBits(fixedZero.toDouble(), 0.0));
    EXPECT_TRUE(sameBits(fixedZero.toFloat(), 0.0f));
    // Into floating-point results: convert, then the IEEE operation.
    EXPECT_TRUE(sameBits(DataValue::neg(fixedZero, DataType::doubleT(), mode).toDouble(), -0.0));
    EXPECT_TRUE(sameBits(DataValue::neg(fixedZero, DataType::singleT(), mode).toFloat(), -0.0f));
    const DataValue negZero = DataValue::fromDouble(DataType::doubleT(), -0.0, mode);
    // IEEE addition keeps the minus sign only when both zeros carry it; in the next line -0.0 plus
    // +0.0 is +0.0 under rounding to nearest.
    EXPECT_TRUE(sameBits(DataValue::add(negZero, negZero, DataType::doubleT(), mode).toDouble(), -0.0));
    EXPECT_TRUE(sameBits(DataValue::add(negZero, fixedZero, DataType::doubleT(), mode).toDouble(), 0.0));
    EXPECT_TRUE(sameBits(DataValue::mul(negZero, DataValue::fromStored(fixed, 3), DataType::singleT(), mode).toFloat(), -0.0f));
    // Comparison goes by numeric value, so the two zeros are equal even though sameBits would tell
    // them apart.
    EXPECT_EQ(DataValue::compare(negZero, fixedZero), 0);
    EXPECT_TRUE(negZero.isZero());
    EXPECT_FALSE(negZero.toBool());
}

TEST(FxpFloat, SubnormalsAndTiesAtTheBottomOfTheRange)
{
    struct Case {
        DataType type;
        int64_t stored;
        double expectedDouble;
        float expectedFloat;
    };
    const double tiny = std::numeric_limits<double>::denorm_min();  // 2^-1074
    const float tinyF = std::numeric_limits<float>::denorm_min();   // 2^-149
    // The rows at -150 are ties for float, whose smallest step is 2^-149: stored 1 is half a step
    // and goes to 0, 3 is 1.5 steps and goes to 2, and 255 is 127.5 steps and goes to 128. For
    // double the same values are exact.
    const Case cases[] = {
        {DataType::fixpt(true, 8, -1074), 1, tiny, 0.0f},
        {DataType::fixpt(true, 8, -1075), 1, 0.0, 0.0f},          // tie with 0: even
        {DataType::fixpt(true, 8, -1075), 3, 2 * tiny, 0.0f},     // tie between 1 and 2: even
        {DataType::fixpt(true, 8, -1075), -5, -2 * tiny, -0.0f},  // tie between 2 and 3: even
        {DataType::fixpt(true, 8, -1076), 3, tiny, 0.0f},         // 0.75 rounds up
        {DataType::fixpt(true, 8, -150), 1, std::ldexp(1.0, -150), 0.0f},
        {DataType::fixpt(true, 8, -150), 3, std::ldexp(3.0, -150), 2 * tinyF},
        {DataType::fixpt(false, 8, -150), 255, std::ldexp(255.0, -150), 128 * tinyF},
        {DataType::fixpt(true, 8, -149), -1, -std::ldexp(1.0, -149), -tinyF},
    };
    for (const Case& c : cases) {
        // A negative value that rounds to zero keeps its sign, as an IEEE conversion does.
        DataValue v = DataValue::fromCompact(c.type, c.stored);
        EXPECT_TRUE(sameBits(v.toDouble(), c.expectedDouble)) << v << " " << v.toDouble();
        EXPECT_TRUE(sameBits(v.toFloat(), c.expectedFloat)) << v << " " << v.toFloat();
    }
    // And back: the exact value of a subnormal quantised in every mode.
    for (double x : {tiny, -tiny, 3 * tiny, std::ldexp(1.0, -1022) - tiny}) {
        // The last of these values is the largest subnormal. In the format with step 2^-1074 they
        // are exactly 1, -1, 3 and 2^52 - 1 steps, so no rounding mode may change them there; the
        // coarser grids have to round them.
        checkQuantisedDouble(x, 0);
    }
}

TEST(FxpFloat, ReferenceRoundingAgreesWithTheHost)
{
    // The reference used below must match the host's IEEE conversions where both exist.
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 400; ++i) {
        // The exponents reach past both ends of float. Values beyond its range must become
        // infinity, and those under 2^-150 a zero that keeps the sign of d.
        double d = FxpRef::randomDouble(rng, -1100, 200);
        // The exact value of -0 is 0, which the reference rounds to +0.
        const double host = d == 0.0 ? 0.0 : d;
        ASSERT_TRUE(sameBits(FxpRef::nearest<float>(FxpRef::exactOf(d)), static_cast<float>(host))) << d;
        // d is already a double, so the reference has to hand it back unchanged, subnormals
        // included.
        ASSERT_TRUE(sameBits(FxpRef::nearest<double>(FxpRef::exactOf(d)), host)) << d;
    }
}

TEST(FxpFloat, WideFixedPointRoundsCorrectlyToDoubleAndSingle)
{
    // The list covers what can go wrong in a wide conversion. Exponents 16000 and -16000 send each
    // nonzero value to infinity or to a signed zero, and -1100, -1080 and -160 cross the
    // subnormals of double or single. A tiny bias decides ties: at exponent -10 the stored integer
    // 2^24 + 1 is a float tie, and adding 1e-300 must make it round up, so slope, integer and bias
    // cannot be summed in double.
    const std::vector<Format> formats = {
        {true, 128, 0},    {false, 128, -128},  {true, 128, -1100}, {false, 128, 900},  {true, 64, -1080},
        {true, 64, -160},  {false, 64, 60},     {true, 100, -150, 1.1, 0.3},          {true, 32, -10, 1.0, 1e-300},
        {true, 16, 1000, 1.7, -1e305},          {false, 128, -1000, 0.7, 1e-290},     {true, 128, 16000},
        {true, 128, -16000},
    };
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 1500; ++i) {
        const Format& f = formats[rng() % formats.size()];
        BigInt q = FxpRef::randomStored(rng, f);
        DataValue v = DataValue::fromStored(FxpRef::typeOf(f), FxpRef::storedOf(q));
        Exact real = FxpRef::realOf(f, q);
        ASSERT_TRUE(sameBits(v.toDouble(), FxpRef::nearest<double>(real))) << q << " " << FxpRef::describe(f);
        ASSERT_TRUE(sameBits(v.toFloat(), FxpRef::nearest<float>(real))) << q << " " << FxpRef::describe(f);
        ASSERT_TRUE(sameBits(v.convert(DataType::doubleT(), MathMode()).doubleValue(), FxpRef::nearest<double>(real)));
        ASSERT_TRUE(sameBits(v.convert(DataType::singleT(), MathMode()).floatValue(), FxpRef::nearest<float>(real)));
    }
}

TEST(FxpFloat, TiesRoundToEvenWithoutDoubleRounding)
{
    const BigInt one = 1;
    struct Case {
        Format format;
        BigInt stored;
    };
    // In the 128-bit ties the first factor is a full 53-bit significand and the added power of two
    // is half of its last place: 2^52 + 1 is odd and goes up to 2^52 + 2, while 2^52 + 2 is even
    // and stays. In (2^127) + 1 the lone low bit lies 127 places below the leading one and still
    // has to break the tie, so no bit may be dropped before rounding.
    const Case cases[] = {
        {{false, 64, 0}, (one << 53) + 1},                           // double tie, down to even
        {{false, 64, 0}, (one << 53) + 3},                           // double tie, up to even
        {{true, 128, 0}, ((one << 52) + 1) * (one << 74) + (one << 73)},  // 128-bit double tie
        {{true, 128, 0}, -(((one << 52) + 1) * (one << 74) + (one << 73))},
        {{true, 128, -20}, ((one << 52) + 2) * (one << 74) + (one << 73)},
        {{false, 128, 0}, ((one << 52) + 3) * (one << 75) + (one << 74)},
        {{false, 128, 0}, (one << 128) - 1},                         // rounds up to 2^128
        {{false, 64, 0}, (one << 60) + (one << 36) + 1},             // float: just above a tie
        {{false, 64, 0}, (one << 60) + (one << 36)},                 // float tie, down to even
        {{false, 64, 0}, (one << 60) + (one << 37) + (one << 36)},   // float tie, up to even
        {{true, 64, 0}, -((one << 24) + 1)},
        {{false, 128, 0}, (one << 127) + (one << 103) + 1},          // float: just above a tie
        {{false, 128, -1202}, one << 127},                           // 2^-1075: ties to 0
        {{false, 128, -1202}, (one << 127) + 1},                     // just above: the smallest subnormal
        {{false, 128, -277}, one << 127},                            // 2^-150 for single
        {{false, 128, -277}, (one << 127) + 1},
        {{false, 128, -1203}, (one << 128) - 1},                     // below half the smallest subnormal
    };
    for (const Case& c : cases) {
        DataValue v = DataValue::fromStored(FxpRef::typeOf(c.format), FxpRef::storedOf(c.stored));
        Exact real = FxpRef::realOf(c.format, c.stored);
        EXPECT_TRUE(sameBits(v.toDouble(), FxpRef::nearest<double>(real))) << c.stored;
        EXPECT_TRUE(sameBits(v.toFloat(), FxpRef::nearest<float>(real))) << c.stored;
    }
    // The float case just above a tie: through double it would tie and round down to 2^60.
    DataValue aboveTie = DataValue::fromStored(DataType::intT(false, 64), FxpRef::storedOf((one << 60) + (one << 36) + 1));
    // Near 2^60 doubles are 256 apart, so the added 1 vanishes and leaves 2^60 + 2^36. Floats are
    // 2^37 apart there, which makes that an exact tie, and it goes to the even 2^60.
    EXPECT_EQ(static_cast<float>(aboveTie.toDouble()), std::ldexp(1.0f, 60));
    // Rounded directly, the 1 still counts and the result is the next float up.
    EXPECT_EQ(aboveTie.toFloat(), std::ldexp(1.0f, 60) + std::ldexp(1.0f, 37));
}

TEST(FxpFloat, DoubleAndSingleConvertAsTheHostDoes)
{
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const DataType dbl = DataType::doubleT();
    const DataType sgl = DataType::singleT();
    // The first large value is the midpoint between the largest float and 2^128, a tie that goes
    // to infinity. At the other end 2^-150 ties to 0, 1.5 * 2^-150 is 0.75 of the smallest
    // subnormal and rounds up to it, and 2^-151 goes to 0.
    std::vector<double> values = {NaN, INF, -INF, 0.0, -0.0, 3.4028235677973366e38, 3.4028234663852886e38 * 1.0000001,
                                  std::ldexp(1.0, -150), std::ldexp(1.5, -150), std::ldexp(1.0, -151)};
    for (int i = 0; i < 2000; ++i) {
        values.push_back(FxpRef::randomDouble(rng, -160, 130));
    }
    for (double d : values) {
        const DataValue v = DataValue::fromDouble(dbl, d, MathMode());
        // Three routes from double to single are held to the same cast: convert on a stored
        // double, fromDouble with a single type, and toFloat.
        EXPECT_TRUE(sameBits(v.convert(sgl, MathMode()).floatValue(), static_cast<float>(d))) << d;
        EXPECT_TRUE(sameBits(DataValue::fromDouble(sgl, d, MathMode()).floatValue(), static_cast<float>(d))) << d;
        EXPECT_TRUE(sameBits(v.toFloat(), static_cast<float>(d))) << d;
        const float f = static_cast<float>(d);
        const DataValue s = DataValue::fromFloat(sgl, f, MathMode());
        EXPECT_TRUE(sameBits(s.convert(dbl, MathMode()).doubleValue(), static_cast<double>(f))) << f;
        // The 8 bits and the exponent of a scaled double do not quantise or limit what it holds,
        // so the widened float comes back unchanged.
        EXPECT_TRUE(sameBits(s.convert(DataType::scaledDouble(true, 8, -2), MathMode()).doubleValue(),
                             static_cast<double>(f)));
    }
}

TEST(FxpFloat, ArithmeticIntoFloatingPointConvertsOperandsThenOperatesOnce)
{
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const DataType dbl = DataType::doubleT();
    const DataType sgl = DataType::singleT();
    const Format wide{true, 64, -30};
    int singleRoundingMattered = 0;
    for (int i = 0; i < 1500; ++i) {
        // Operands may be zero and products may leave the range of float, so the expected results
        // include infinities and NaN from 0 / 0. sameBits accepts those, where == would reject a
        // NaN.
        double x = FxpRef::randomDouble(rng, -140, 120);
        double y = FxpRef::randomDouble(rng, -140, 120);
        BigInt q = FxpRef::randomStored(rng, wide);
        const DataValue a = DataValue::fromDouble(dbl, x, MathMode());
        const DataValue b = DataValue::fromDouble(dbl, y, MathMode());
        const DataValue c = DataValue::fromStored(FxpRef::typeOf(wide), FxpRef::storedOf(q));
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        // The fixed-point operand is rounded from its exact value straight to float. Taking it
        // from dc would round twice and could differ in the last bit.
        const float fc = FxpRef::nearest<float>(FxpRef::realOf(wide, q));
        const double dc = FxpRef::nearest<double>(FxpRef::realOf(wide, q));
        const MathMode mode(static_cast<int>(rng() % 7), static_cast<int>(rng() % 3));  // plays no part
        // The expected value is one float operation on operands already converted to float, which
        // is not the same as operating in double and rounding the result.
        ASSERT_TRUE(sameBits(DataValue::add(a, b, sgl, mode).floatValue(), fx + fy)) << x << " " << y;
        ASSERT_TRUE(sameBits(DataValue::sub(a, b, sgl, mode).floatValue(), fx - fy)) << x << " " << y;
        ASSERT_TRUE(sameBits(DataValue::mul(a, b, sgl, mode).floatValue(), fx * fy)) << x << " " << y;
        ASSERT_TRUE(sameBits(DataValue::div(a, b, sgl, mode).floatValue(), fx / fy)) << x << " " << y;
        ASSERT_TRUE(sameBits(DataValue::add(c, b, sgl, mode).floatValue(), fc + fy)) << q << " " << y;
        ASSERT_TRUE(sameBits(DataValue::mul(a, c, sgl, mode).floatValue(), fx * fc)) << x << " " << q;
        ASSERT_TRUE(sameBits(DataValue::div(c, a, dbl, mode).doubleValue(), dc / x)) << q << " " << x;
        ASSERT_TRUE(sameBits(DataValue::sub(a, c, dbl, mode).doubleValue(), x - dc)) << x << " " << q;
        ASSERT_TRUE(sameBits(DataValue::neg(c, sgl, mode).floatValue(), -fc));
        // Counts the samples where the order shows. With x = 1 and y = 2^-24 + 2^-50, fy is 2^-24
        // and fx + fy ties down to 1, but x + y in double is just above the tie and rounds to 1 +
        // 2^-23.
        if (!sameBits(fx + fy, static_cast<float>(x + y))) {
            ++singleRoundingMattered;
        }
    }
    EXPECT_GT(singleRoundingMattered, 0);  // the samples do tell the two orders apart
    // Single operands stay single: 2^24 + 1 is not a float, so 2^24 + 1 (two floats) rounds.
    const DataValue big = DataValue::fromFloat(sgl, 16777216.0f, MathMode());
    const DataValue one = DataValue::fromFloat(sgl, 1.0f, MathMode());
    EXPECT_EQ(DataValue::add(big, one, sgl, MathMode()).floatValue(), 16777216.0f);
    // The result type sets the precision of the operation: the same two single operands added into
    // a double keep the exact sum.
    EXPECT_EQ(DataValue::add(big, one, dbl, MathMode()).doubleValue(), 16777217.0);
}

TEST(FxpFloat, ScaledDoubleResultsUseDoubleArithmetic)
{
    const DataType scaled = DataType::scaledDouble(true, 8, -2);
    const MathMode mode = MathMode::nearSaturate();
    const DataValue a = DataValue::fromDouble(scaled, 0.1, mode);
    const DataValue b = DataValue::fromDouble(DataType::doubleT(), 0.2, mode);
    const DataValue c = DataValue::fromStored(DataType::fixpt(true, 8, -2), 127);  // 31.75
    // Were the result put on the grid of step 0.25, 0.3 could not survive; the exact match with
    // the host's double sum shows that scaled doubles are not quantised.
    EXPECT_EQ(DataValue::add(a, b, scaled, mode).doubleValue(), 0.1 + 0.2);
    // The product is 1008.0625. A saturating 8-bit result would have stopped at 31.75, so neither
    // the word length nor the overflow mode applies.
    EXPECT_EQ(DataValue::mul(c, c, scaled, mode).doubleValue(), 31.75 * 31.75);  // beyond the 8-bit range
    EXPECT_EQ(DataValue::div(b, c, scaled, mode).doubleValue(), 0.2 / 31.75);
    EXPECT_EQ(DataValue::neg(a, scaled, mode).doubleValue(), -0.1);
    // The fixed-point divisor becomes +0.0 and the division follows IEEE rules, giving infinity
    // instead of an error.
    EXPECT_TRUE(std::isinf(DataValue::div(c, DataValue::fromStored(DataType::intT(true, 8), 0), scaled, mode).doubleValue()));
}

TEST(FxpFloat, NonFiniteOperandsIntoFixedPointFollowTheIeeeResult)
{
    enum class Expect { Max, Min, Zero };
    struct Case {
        int op;  // 0 add, 1 sub, 2 mul, 3 div
        double x;
        int64_t fixedStored;  // the other operand, of fixed point
        // Decides which side the floating-point operand takes. It matters for subtraction and
        // division: 1.5 - INF is minus infinity, and 2.5 / INF is 0 where INF / 0.5 is infinite.
        bool floatingFirst;
        Expect expect;
    };
    // The stored operands have step 0.5, so 3 means 1.5 and -2 means -1. Expectations follow the
    // IEEE result: -INF * -1 is plus infinity and gives Max, while INF * 0 is NaN and gives Zero.
    const Case cases[] = {
        {0, INF, 3, true, Expect::Max},     {0, -INF, 3, false, Expect::Min},  {1, INF, 3, false, Expect::Min},
        {1, -INF, -3, true, Expect::Min},   {2, -INF, -2, true, Expect::Max},  {2, INF, -2, false, Expect::Min},
        {2, INF, 0, true, Expect::Zero},    {3, INF, 5, false, Expect::Zero},  {3, -INF, -1, true, Expect::Max},
        {3, INF, 1, true, Expect::Max},     {0, NaN, 7, true, Expect::Zero},   {3, NaN, 1, false, Expect::Zero},
    };
    // In the format with bias 3, Zero is the stored integer -3 / 0.25 = -12, so a result that
    // merely cleared the stored bits would fail.
    const std::vector<Format> results = {{true, 8, -2}, {false, 16, -4}, {true, 8, -2, 1.0, 3.0}, {true, 128, -7}};
    const DataType fixed = DataType::fixpt(true, 8, -1);
    for (const Case& c : cases) {
        for (const DataType& kind : {DataType::doubleT(), DataType::singleT(), DataType::scaledDouble(true, 8)}) {
            const DataValue floating = DataValue::fromDouble(kind, c.x, MathMode());
            const DataValue other = DataValue::fromCompact(fixed, c.fixedStored);
            const DataValue& a = c.floatingFirst ? floating : other;
            const DataValue& b = c.floatingFirst ? other : floating;
            for (const Format& f : results) {
                for (int m = 0; m < 7; ++m) {
                    for (int o = 0; o < 3; ++o) {
                        const MathMode mode(m, o);
                        const DataType t = FxpRef::typeOf(f);
                        DataValue r = c.op == 0   ? DataValue::add(a, b, t, mode)
                                      : c.op == 1 ? DataValue::sub(a, b, t, mode)
                                      : c.op == 2 ? DataValue::mul(a, b, t, mode)
                                                  : DataValue::div(a, b, t, mode);
                        // Infinite results go to the bounds whatever the overflow mode. For Zero,
                        // the reference resolves mode 4 toward zero for division and to the floor
                        // for the other operations.
                        BigInt expected = c.expect == Expect::Max   ? FxpRef::maxStored<BigInt>(f)
                                          : c.expect == Expect::Min ? FxpRef::minStored<BigInt>(f)
                                                                    : FxpRef::quantise(FxpRef::integer(0), f,
                                                                                       FxpRef::resolveRounding(m, c.op == 3), o);
                        ASSERT_EQ(FxpRef::bigOf(r.stored()), expected)
                            << "op " << c.op << " " << a << " , " << b << " into " << t << " " << m << " " << o;
                    }
                }
            }
            const DataType boolean = DataType::booleanT();
            // Cases with op 1, 2 or 3 all go through mul here, so the expected truth value is that
            // of the product.
            const DataValue r = c.op == 0 ? DataValue::add(a, b, boolean, MathMode()) : DataValue::mul(a, b, boolean, MathMode());
            // x is infinite or NaN in each case. A sum is therefore nonzero unless x is NaN, and a
            // product also turns into NaN, read as false, when the other operand is 0.
            const bool ieeeNonzero = c.op == 0 ? !std::isnan(c.x) : !(std::isnan(c.x) || c.fixedStored == 0);
            EXPECT_EQ(r.toBool(), ieeeNonzero) << "op " << c.op << " " << a << " , " << b;
        }
    }
    // NaN into a fixed-point negation, infinities keep their bound.
    const DataType t = DataType::fixpt(true, 8, -2);
    // The sign flips before the bound is chosen: INF becomes minus infinity and lands on -128, the
    // lowest signed 8-bit integer.
    EXPECT_EQ(DataValue::neg(DataValue::fromDouble(DataType::doubleT(), INF, MathMode()), t, MathMode()).toCompact(), -128);
    EXPECT_EQ(DataValue::neg(DataValue::fromDouble(DataType::singleT(), NaN, MathMode()), t, MathMode()).toCompact(), 0);
}
