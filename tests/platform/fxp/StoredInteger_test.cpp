// Stored integers over [-2^127, 2^128 - 1]: order, range queries and decimal text.
#include "fxp/StoredInteger.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "FxpReference.hpp"
#include "fxp/Errors.hpp"

using FXP::StoredInteger;
using FxpRef::BigInt;

namespace {
// Takes the values around each power of two where a word size ends, on both sides of zero, plus
// the two ends of the whole range. An off-by-one in a limit therefore meets a value exactly on the
// limit and one next to it.
std::vector<BigInt> interestingValues()
{
    BigInt one = 1;
    std::vector<BigInt> v = {0, 1, -1, 2, -2};
    for (int bits : {31, 32, 63, 64, 65, 100, 127}) {
        v.push_back((one << bits) - 1);
        v.push_back(one << bits);
        v.push_back(-(one << bits));
        v.push_back(-(one << bits) + 1);
    }
    v.push_back((one << 128) - 1);
    v.push_back((one << 128) - 2);
    v.push_back(-(one << 127));
    return v;
}
}  // namespace

TEST(FxpStoredInteger, OrderTextAndRangesAgreeWithBigIntegers)
{
    std::vector<BigInt> values = interestingValues();
    std::mt19937_64 rng(FxpRef::testSeed());
    // The trace adds the seed to any failure message below, so a failing set of random values can
    // be produced again.
    SCOPED_TRACE("seed " + std::to_string(FxpRef::testSeed()));
    for (int i = 0; i < 200; ++i) {
        values.push_back(FxpRef::randomStored(rng, {i % 2 == 0, 128, 0}));
    }
    const BigInt int64Min = std::numeric_limits<int64_t>::min();
    const BigInt int64Max = std::numeric_limits<int64_t>::max();
    const BigInt uint64Max = std::numeric_limits<uint64_t>::max();
    const BigInt int128Max = (BigInt(1) << 127) - 1;
    for (const BigInt& x : values) {
        StoredInteger s = FxpRef::storedOf(x);
        EXPECT_EQ(FxpRef::bigOf(s), x);
        EXPECT_EQ(s.toString(), x.str());
        EXPECT_EQ(s.isNegative(), x < 0);
        EXPECT_EQ(s.fitsInt64(), x >= int64Min && x <= int64Max) << x;
        EXPECT_EQ(s.fitsUInt64(), x >= 0 && x <= uint64Max) << x;
        // One bound is enough, because the range of stored integers already starts at the Int128
        // minimum, -2^127. Likewise the unsigned query below needs just the sign, as the range
        // ends at 2^128 - 1.
        EXPECT_EQ(s.fitsInt128(), x <= int128Max) << x;
        EXPECT_EQ(s.fitsUInt128(), x >= 0) << x;
        if (s.fitsInt64()) {
            EXPECT_EQ(BigInt(s.toInt64()), x);
        } else {
            // The conversion must refuse exactly the values the query rejects; truncating quietly
            // would fail here.
            EXPECT_THROW(s.toInt64(), FXP::StoredOutOfRange);
        }
        if (!s.fitsInt128()) {
            EXPECT_THROW(s.toInt128(), FXP::StoredOutOfRange);
        }
        // Each value meets the whole fixed list, which gives thousands of pairs. ASSERT leaves the
        // test at the first wrong pair instead of printing them all.
        for (const BigInt& y : interestingValues()) {
            StoredInteger t = FxpRef::storedOf(y);
            ASSERT_EQ(s < t, x < y) << x << " " << y;
            ASSERT_EQ(s == t, x == y) << x << " " << y;
            ASSERT_EQ(s >= t, x >= y) << x << " " << y;
        }
    }
}

TEST(FxpStoredInteger, ConstructsFromEveryBuiltinInteger)
{
    EXPECT_EQ(StoredInteger(-5).toString(), "-5");
    EXPECT_EQ(StoredInteger(static_cast<unsigned char>(200)).toString(), "200");
    EXPECT_EQ(StoredInteger(std::numeric_limits<int64_t>::min()).toString(), "-9223372036854775808");
    EXPECT_EQ(StoredInteger(std::numeric_limits<uint64_t>::max()).toString(), "18446744073709551615");
    EXPECT_EQ(StoredInteger(~FXP::UInt128(0)).toString(), "340282366920938463463374607431768211455");
    // The bit pattern 2^127 read as signed is -2^127. Its magnitude has no positive Int128, so the
    // text cannot be made by negating the value in that type first.
    EXPECT_EQ(FXP::toDecimalString(static_cast<FXP::Int128>(FXP::UInt128(1) << 127)),
              "-170141183460469231731687303715884105728");
}
