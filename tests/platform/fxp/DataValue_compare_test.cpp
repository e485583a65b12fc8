// Comparison of exact real-world values across kinds, NaN as unordered, infinities.
#include "fxp/DataValue.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "FxpReference.hpp"

using FXP::DataType;
using FXP::DataValue;
using FXP::MathMode;
using FxpRef::BigInt;
using FxpRef::Exact;
using FxpRef::Format;

namespace {
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

DataValue ofDouble(double x) { return DataValue::fromDouble(DataType::doubleT(), x, MathMode()); }
// The parameter is a float, so the argument has single precision before it reaches DataValue:
// ofSingle(0.1f) holds 0.1f and not 0.1.
DataValue ofSingle(float x) { return DataValue::fromFloat(DataType::singleT(), x, MathMode()); }
}  // namespace

TEST(FxpCompare, EverySixBitPairAcrossFormats)
{
    // The exponents 60 and -70 lie 130 binary places apart, so aligning these two operands by a
    // shift would need more than 128 bits. The biased formats put equal real values at different
    // stored integers: stored 0 with bias 0.25 equals stored 1 with exponent -2.
    const std::vector<Format> formats = {
        {true, 6, -2}, {false, 6, -3}, {true, 6, -3, 1.5, 0.25}, {false, 6, -1, 1.25, -4.0}, {true, 6, 60}, {true, 6, -70},
    };
    // Values and their exact real-world values, per format.
    std::vector<std::vector<DataValue>> values;
    // Filled in step with values, so reals[f][i] belongs to values[f][i]. Building both once
    // matters, since 384 values make 147456 pairs.
    std::vector<std::vector<Exact>> reals;
    for (const Format& f : formats) {
        values.emplace_back();
        reals.emplace_back();
        for (int64_t q = FxpRef::minStored<int64_t>(f); q <= FxpRef::maxStored<int64_t>(f); ++q) {
            values.back().push_back(DataValue::fromStored(FxpRef::typeOf(f), q));
            reals.back().push_back(FxpRef::realOf(f, q));
        }
    }
    for (size_t fa = 0; fa < formats.size(); ++fa) {
        for (size_t fb = 0; fb < formats.size(); ++fb) {
            for (size_t i = 0; i < values[fa].size(); ++i) {
                for (size_t j = 0; j < values[fb].size(); ++j) {
                    int expected = FxpRef::compare(reals[fa][i], reals[fb][j]);
                    ASSERT_EQ(DataValue::compare(values[fa][i], values[fb][j]), expected)
                        << values[fa][i] << " vs " << values[fb][j];
                }
            }
        }
    }
}

TEST(FxpCompare, FloatingPointAgainstFixedPointIsExact)
{
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    // These formats go beyond a double: 128 bits exceed its 53-bit significand, and 2^-1100 lies
    // below its smallest positive value, 2^-1074.
    const std::vector<Format> formats = {{true, 16, -8}, {false, 128, -100}, {true, 64, -1100}, {true, 32, -4, 1.1, 0.5}};
    for (int i = 0; i < 2000; ++i) {
        const Format& f = formats[rng() % formats.size()];
        BigInt q = FxpRef::randomStored(rng, f);
        DataValue v = DataValue::fromStored(FxpRef::typeOf(f), FxpRef::storedOf(q));
        // Half the time the nearest double of the fixed-point value itself: equal only when exact.
        double x = rng() % 2 == 0 ? v.toDouble() : FxpRef::randomDouble(rng);
        int expected = FxpRef::compare(FxpRef::exactOf(x), FxpRef::realOf(f, q));
        ASSERT_EQ(DataValue::compare(ofDouble(x), v), expected) << x << " vs " << v;
        // Swapping the operands must negate the result, which also covers the path with fixed
        // point on the left.
        ASSERT_EQ(DataValue::compare(v, ofDouble(x)), -expected) << x << " vs " << v;
    }
    const BigInt one = 1;
    // 2^100 + 1 rounds to 2^100 as a double, so comparing through doubles would report equality
    // instead of 1.
    const DataValue wide = DataValue::fromStored(DataType::intT(false, 128), FxpRef::storedOf((one << 100) + 1));
    EXPECT_EQ(DataValue::compare(wide, ofDouble(std::ldexp(1.0, 100))), 1);
    // 2^-1200 would underflow to zero as a double, yet it must still compare above 0.0. Its
    // negative must likewise lie below -0.0, which counts as plain zero.
    const DataValue tiny = DataValue::fromStored(DataType::fixpt(true, 8, -1200), 1);
    EXPECT_EQ(DataValue::compare(tiny, ofDouble(0.0)), 1);
    EXPECT_EQ(DataValue::compare(ofDouble(-0.0), DataValue::fromStored(DataType::fixpt(true, 8, -1200), -1)), 1);
    EXPECT_EQ(DataValue::compare(ofDouble(0.1), ofSingle(0.1f)), -1);  // 0.1f is slightly above 0.1
    // A boolean true takes part as the number 1, so 0.5 lies below it.
    EXPECT_EQ(DataValue::compare(ofSingle(0.5f), DataValue::fromBool(DataType::booleanT(), true, MathMode())), -1);
}

TEST(FxpCompare, NaNIsUnorderedAndInfinitiesBoundEverything)
{
    const DataValue nan = ofDouble(NaN);
    const DataValue inf = ofDouble(INF);
    const DataValue minusInf = ofSingle(-std::numeric_limits<float>::infinity());
    const DataType u128 = DataType::intT(false, 128);
    // The largest value of this type is near 2^16127, far past the range of a double. Converted to
    // one it would become infinite and wrongly compare equal to inf.
    const DataType s128 = DataType::fixpt(true, 128, 16000);
    const DataValue values[] = {
        DataValue::fromStored(u128, u128.maxStored()), DataValue::fromStored(s128, s128.minStored()),
        DataValue::fromStored(s128, s128.maxStored()), ofDouble(std::numeric_limits<double>::max()), ofDouble(0.0),
        DataValue::fromDouble(DataType::scaledDouble(true, 8), -1e300, MathMode()),
    };
    for (const DataValue& v : values) {
        // NaN gives UNORDERED on either side, while the infinities stay ordered against every
        // finite value here.
        EXPECT_EQ(DataValue::compare(nan, v), DataValue::UNORDERED) << v;
        EXPECT_EQ(DataValue::compare(v, nan), DataValue::UNORDERED) << v;
        EXPECT_TRUE(DataValue::isUnordered(v, nan));
        EXPECT_FALSE(DataValue::isUnordered(v, inf));
        EXPECT_EQ(DataValue::compare(inf, v), 1) << v;
        EXPECT_EQ(DataValue::compare(v, inf), -1) << v;
        EXPECT_EQ(DataValue::compare(minusInf, v), -1) << v;
        EXPECT_EQ(DataValue::compare(v, v), 0) << v;
    }
    // Identity doesn't make NaN equal: even against itself the result is UNORDERED, not 0.
    EXPECT_EQ(DataValue::compare(nan, nan), DataValue::UNORDERED);
    // Infinities of the same sign are equal across double and single.
    EXPECT_EQ(DataValue::compare(inf, ofSingle(std::numeric_limits<float>::infinity())), 0);
    EXPECT_EQ(DataValue::compare(minusInf, inf), -1);
    // A scaled double keeps a NaN, so it is unordered like the floating types.
    EXPECT_EQ(DataValue::compare(DataValue::fromDouble(DataType::scaledDouble(true, 8), NaN, MathMode()), inf),
              DataValue::UNORDERED);
}
