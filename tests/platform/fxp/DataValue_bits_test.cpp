// Shifts, reinterpretation and bitwise operations on stored bits, and their error cases, against
// stored-integer arithmetic.
#include "fxp/StoredBits.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "FxpReference.hpp"
#include "fxp/Errors.hpp"

using FXP::DataType;
using FXP::DataValue;
using FXP::MathMode;
using FxpRef::BigInt;
using FxpRef::Format;

namespace {
// The stored integer whose low bits are aPattern, in format f.
template <class Int>
Int fromPattern(const Int& aPattern, const Format& f)
{
    // The wrap reduces the pattern modulo 2^wl into the range of f, so a set top bit turns
    // negative in a signed format: 0xFF in eight bits gives -1 when signed and 255 when unsigned.
    return FxpRef::applyOverflow<Int>(aPattern, f, FxpRef::WRAP);
}

// The inverse of fromPattern: wrapping into an unsigned format of the same width adds 2^wl to a
// negative q, so -1 in eight bits becomes 255. The exponent of f is dropped, because a bit pattern
// has no scaling.
template <class Int>
Int patternOf(const Int& q, const Format& f)
{
    return FxpRef::applyOverflow<Int>(q, {false, f.wl, 0}, FxpRef::WRAP);
}

// One signed and one unsigned format with different exponents, so that a bit operation that let
// the scaling or the signedness leak into the stored bits would show up.
const Format eightBitFormats[] = {{true, 8, -3}, {false, 8, 2}};
}  // namespace

TEST(FxpBits, ShiftsOfEveryEightBitValue)
{
    for (const Format& f : eightBitFormats) {
        const DataType t = FxpRef::typeOf(f);
        for (int64_t q = FxpRef::minStored<int64_t>(f); q <= FxpRef::maxStored<int64_t>(f); ++q) {
            const DataValue v = DataValue::fromStored(t, q);
            for (int n = 0; n < 8; ++n) {
                // A multiplication instead of q << n, since shifting a negative integer left is
                // undefined before C++20. The largest magnitude is 255 * 128 = 32640, far from the
                // limits of int64_t.
                const int64_t scaled = q * (int64_t(1) << n);
                for (int o = 0; o < 3; ++o) {
                    // The same number o selects the overflow mode in the reference and in
                    // MathMode. With wrapping, 100 << 1 = 200 becomes -56 in the signed format.
                    int64_t expected = FxpRef::applyOverflow<int64_t>(scaled, f, o);
                    DataValue shifted = FXP::shiftLeft(v, n, MathMode(FXP::ROUND_NEAREST, o));
                    ASSERT_EQ(shifted.toCompact(), expected) << q << " << " << n << " overflow " << o;
                    ASSERT_EQ(shifted.type(), t);
                }
                // An arithmetic right shift rounds towards minus infinity, while C++ division
                // truncates towards zero: -5 >> 1 must be -3, not -2. That is why floorDiv gives
                // the expected value.
                ASSERT_EQ(FXP::shiftRightArithmetic(v, n).toCompact(), FxpRef::floorDiv<int64_t>(q, int64_t(1) << n))
                    << q << " >> " << n;
                // The logical shift moves the unsigned pattern and fills with zeros, so -128 has
                // pattern 128 and gives 64 for n = 1. With n = 0 the top bit stays set and
                // fromPattern restores the negative value.
                ASSERT_EQ(FXP::shiftRightLogical(v, n).toCompact(), fromPattern<int64_t>(patternOf<int64_t>(q, f) >> n, f))
                    << q << " >>> " << n;
            }
        }
    }
}

TEST(FxpBits, ShiftsOfWideWordsSampled)
{
    const uint64_t seed = FxpRef::testSeed();
    // A failure message carries the seed, which identifies the random sequence that led to it.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const std::vector<Format> formats = {{true, 128, 0}, {false, 128, -5}, {true, 64, 0}, {false, 64, 0},
                                         {true, 100, 3}, {false, 1, 0},    {true, 1, 0}};
    for (int i = 0; i < 3000; ++i) {
        const Format& f = formats[rng() % formats.size()];
        const BigInt q = FxpRef::randomStored(rng, f);
        // The remainder keeps n within 0..wl-1, the range that shifts accept. For the one-bit
        // formats this leaves only n = 0.
        const int n = static_cast<int>(rng() % f.wl);
        const DataValue v = DataValue::fromStored(FxpRef::typeOf(f), FxpRef::storedOf(q));
        const int o = static_cast<int>(rng() % 3);
        const BigInt expectedLeft = FxpRef::applyOverflow<BigInt>(q << n, f, o);
        ASSERT_EQ(FxpRef::bigOf(FXP::shiftLeft(v, n, MathMode(FXP::ROUND_FLOOR, o)).stored()), expectedLeft)
            << q << " << " << n << " " << FxpRef::describe(f) << " overflow " << o;
        const BigInt power = BigInt(1) << n;
        ASSERT_EQ(FxpRef::bigOf(FXP::shiftRightArithmetic(v, n).stored()), FxpRef::floorDiv<BigInt>(q, power))
            << q << " >> " << n << " " << FxpRef::describe(f);
        ASSERT_EQ(FxpRef::bigOf(FXP::shiftRightLogical(v, n).stored()),
                  fromPattern<BigInt>(BigInt(patternOf<BigInt>(q, f) >> n), f))
            << q << " >>> " << n << " " << FxpRef::describe(f);
    }
}

TEST(FxpBits, BitwiseOperationsOnEveryEightBitPair)
{
    for (const Format& fa : eightBitFormats) {
        for (const Format& fb : eightBitFormats) {
            const DataType ta = FxpRef::typeOf(fa);
            const DataType tb = FxpRef::typeOf(fb);
            for (int64_t qa = FxpRef::minStored<int64_t>(fa); qa <= FxpRef::maxStored<int64_t>(fa); ++qa) {
                const DataValue a = DataValue::fromStored(ta, qa);
                const int64_t pa = patternOf<int64_t>(qa, fa);
                // The complement of a 64-bit integer also sets the bits above the word; the mask
                // keeps the low eight. For pa = 0 this gives 255, which is -1 in the signed
                // format.
                ASSERT_EQ(FXP::bitNot(a).toCompact(), fromPattern<int64_t>(~pa & 0xFF, fa));
                for (int64_t qb = FxpRef::minStored<int64_t>(fb); qb <= FxpRef::maxStored<int64_t>(fb); ++qb) {
                    const DataValue b = DataValue::fromStored(tb, qb);
                    const int64_t pb = patternOf<int64_t>(qb, fb);
                    const DataValue r = FXP::bitAnd(a, b);
                    // The result takes the type of the first operand, and the second adds nothing
                    // but its bits. Signed -1 & unsigned 200 is 255 & 200 = 200, read back in the
                    // signed format as -56.
                    ASSERT_EQ(r.type(), ta);
                    ASSERT_EQ(r.toCompact(), fromPattern<int64_t>(pa & pb, fa)) << qa << " & " << qb;
                    ASSERT_EQ(FXP::bitOr(a, b).toCompact(), fromPattern<int64_t>(pa | pb, fa)) << qa << " | " << qb;
                    ASSERT_EQ(FXP::bitXor(a, b).toCompact(), fromPattern<int64_t>(pa ^ pb, fa)) << qa << " ^ " << qb;
                }
            }
        }
    }
    // A boolean has a single bit, so the complement must stay inside it: an int complement would
    // turn 1 into -2, which still counts as true.
    const DataValue t = DataValue::fromBool(DataType::booleanT(), true, MathMode());
    const DataValue f = DataValue::fromBool(DataType::booleanT(), false, MathMode());
    EXPECT_FALSE(FXP::bitAnd(t, f).toBool());
    EXPECT_TRUE(FXP::bitXor(t, f).toBool());
    EXPECT_FALSE(FXP::bitNot(t).toBool());
}

TEST(FxpBits, ReinterpretKeepsTheBits)
{
    const Format formats[] = {{true, 8, -3}, {false, 8, 2}, {true, 8, 0, 1.5, 0.25}};
    for (const Format& from : formats) {
        // The pairs include a format with itself, where the stored integer must come back
        // unchanged. Between the others only the sign reading of the pattern may change: unsigned
        // 200 becomes -56.
        for (const Format& to : formats) {
            for (int64_t q = FxpRef::minStored<int64_t>(from); q <= FxpRef::maxStored<int64_t>(from); ++q) {
                DataValue r = FXP::reinterpretAs(DataValue::fromStored(FxpRef::typeOf(from), q), FxpRef::typeOf(to));
                ASSERT_EQ(r.type(), FxpRef::typeOf(to));
                ASSERT_EQ(r.toCompact(), fromPattern<int64_t>(patternOf<int64_t>(q, from), to)) << q;
            }
        }
    }
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const DataType s64 = DataType::intT(true, 64);
    const DataType u32 = DataType::fixpt(false, 32, -7);
    for (int i = 0; i < 500; ++i) {
        const double d = FxpRef::randomDouble(rng);
        uint64_t bits = 0;
        // Copying the bytes yields the bit pattern of the double without breaking the aliasing
        // rules.
        std::memcpy(&bits, &d, sizeof(d));
        const DataValue asInteger = FXP::reinterpretAs(DataValue::fromDouble(DataType::doubleT(), d, MathMode()), s64);
        // A negative double has its top bit set and so gives a negative s64. The cast to unsigned
        // brings both sides to the same pattern.
        ASSERT_EQ(static_cast<uint64_t>(asInteger.toCompact()), bits);
        // This compares values, so it relies on d not being NaN, which is unequal to itself.
        ASSERT_EQ(FXP::reinterpretAs(asInteger, DataType::doubleT()).doubleValue(), d);
        // Narrowing can round, so the expected bits come from f and not from d.
        const float f = static_cast<float>(d);
        uint32_t fbits = 0;
        std::memcpy(&fbits, &f, sizeof(f));
        const DataValue asU32 = FXP::reinterpretAs(DataValue::fromFloat(DataType::singleT(), f, MathMode()), u32);
        ASSERT_EQ(asU32.toCompact(), static_cast<int64_t>(fbits));
        // Comparing the bits is stricter than comparing floats, where -0.0 and 0.0 are equal.
        ASSERT_TRUE(FXP::reinterpretAs(asU32, DataType::singleT()).storedBits() == fbits);
    }
    const DataValue yes = DataValue::fromBool(DataType::booleanT(), true, MathMode());
    // The single set bit is the sign bit in a signed one-bit type, whose range is -1..0.
    EXPECT_EQ(FXP::reinterpretAs(yes, DataType::intT(true, 1)).toCompact(), -1);
    EXPECT_EQ(FXP::reinterpretAs(yes, DataType::intT(false, 1)).toCompact(), 1);
}

TEST(FxpBits, ResizingExtendsBySourceSignednessOrTruncates)
{
    // The widths lie below, at and above the eight source bits, and on both sides of 64. Signed -1
    // into 12 unsigned bits gives 4095, and unsigned 200 into four signed bits gives 200 mod 16 =
    // 8, read as -8.
    const std::vector<Format> targets = {{true, 1, 0},  {false, 1, 0},  {true, 4, -2},  {false, 7, 0},
                                         {true, 8, 0},  {false, 12, 3}, {true, 16, 0},  {false, 64, 0},
                                         {true, 65, 0}, {false, 128, 0}, {true, 128, -9}};
    for (const Format& from : eightBitFormats) {
        for (int64_t q = FxpRef::minStored<int64_t>(from); q <= FxpRef::maxStored<int64_t>(from); ++q) {
            const DataValue v = DataValue::fromStored(FxpRef::typeOf(from), q);
            for (const Format& to : targets) {
                // Sign or zero extension keeps the stored value; truncation keeps it modulo 2^wl.
                const BigInt expected = fromPattern<BigInt>(BigInt(q), to);
                ASSERT_EQ(FxpRef::bigOf(FXP::reinterpretResized(v, FxpRef::typeOf(to)).stored()), expected)
                    << q << " of " << FxpRef::describe(from) << " into " << FxpRef::describe(to);
            }
        }
    }
    const DataValue minusOne = DataValue::fromStored(DataType::intT(true, 128), -1);
    EXPECT_EQ(FXP::reinterpretResized(minusOne, DataType::intT(false, 100)).stored(),
              FxpRef::storedOf((BigInt(1) << 100) - 1));
    // Truncating to a boolean keeps the lowest bit, here 1; it doesn't test the whole value for
    // being nonzero.
    EXPECT_EQ(FXP::reinterpretResized(minusOne, DataType::booleanT()).toCompact(), 1);
}

TEST(FxpBits, ErrorsAreReported)
{
    const DataValue s8 = DataValue::fromStored(DataType::intT(true, 8), 3);
    const DataValue s16 = DataValue::fromStored(DataType::intT(true, 16), 3);
    const DataValue dbl = DataValue::fromDouble(DataType::doubleT(), 1.0, MathMode());
    const DataValue scaled = DataValue::fromDouble(DataType::scaledDouble(true, 8), 1.0, MathMode());
    // Counts outside 0..wl-1 are rejected, not reduced. INT_MIN is included because its negation
    // overflows an int.
    for (int n : {-1, 8, 9, 64, 128, INT_MAX, INT_MIN}) {
        EXPECT_THROW(FXP::shiftLeft(s8, n, MathMode()), FXP::InvalidShift) << n;
        EXPECT_THROW(FXP::shiftRightArithmetic(s8, n), FXP::InvalidShift) << n;
        EXPECT_THROW(FXP::shiftRightLogical(s8, n), FXP::InvalidShift) << n;
    }
    // The limit follows the width of the operand: 127 is accepted for 128 bits although it's
    // refused above for eight.
    EXPECT_NO_THROW(FXP::shiftLeft(DataValue::fromStored(DataType::intT(false, 128), 1), 127, MathMode()));
    EXPECT_THROW(FXP::shiftLeft(DataValue::fromStored(DataType::intT(false, 128), 1), 128, MathMode()),
                 FXP::InvalidShift);
    EXPECT_THROW(FXP::shiftLeft(dbl, 1, MathMode()), FXP::InvalidOperation);
    EXPECT_THROW(FXP::shiftRightLogical(scaled, 1), FXP::InvalidOperation);
    // reinterpretAs demands equal widths, and changing the width takes reinterpretResized. A
    // scaled double is refused even when its nominal width matches the target, as it holds a
    // double instead of stored bits.
    EXPECT_THROW(FXP::reinterpretAs(s8, DataType::intT(true, 16)), FXP::InvalidOperation);
    EXPECT_THROW(FXP::reinterpretAs(dbl, DataType::intT(true, 32)), FXP::InvalidOperation);
    EXPECT_THROW(FXP::reinterpretAs(scaled, DataType::intT(true, 8)), FXP::InvalidOperation);
    EXPECT_THROW(FXP::reinterpretResized(dbl, DataType::intT(true, 8)), FXP::InvalidOperation);
    EXPECT_THROW(FXP::reinterpretResized(s8, DataType::singleT()), FXP::InvalidOperation);
    // Operands may differ in signedness and scaling, as the pairwise test above shows, but not in
    // width.
    EXPECT_THROW(FXP::bitAnd(s8, s16), FXP::InvalidOperation);
    EXPECT_THROW(FXP::bitXor(dbl, dbl), FXP::InvalidOperation);
    EXPECT_THROW(FXP::bitNot(scaled), FXP::InvalidOperation);
    EXPECT_THROW(dbl.stored(), FXP::InvalidOperation);
    EXPECT_THROW(scaled.storedBits(), FXP::InvalidOperation);
    EXPECT_THROW(s8.doubleValue(), FXP::InvalidOperation);
    EXPECT_THROW(DataValue::fromBits(DataType::scaledDouble(true, 8), 1), FXP::InvalidOperation);
}
