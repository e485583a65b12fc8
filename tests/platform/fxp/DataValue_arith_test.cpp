// Typed add, subtract, multiply, divide and negate into fixed-point and boolean result types,
// against exact reference arithmetic.
#include "fxp/DataValue.hpp"

#include <gtest/gtest.h>

#include "FxpReference.hpp"
#include "fxp/Errors.hpp"

using FXP::DataType;
using FXP::DataValue;
using FXP::MathMode;
using FxpRef::BigInt;
using FxpRef::Exact;
using FxpRef::Format;
using FxpRef::Frac;

namespace {

// The numeric values matter: they index the table in nameOf and are added to the seeds of the
// sampled tests, so reordering changes both.
enum class Op { Add, Sub, Mul, Div };

const char* nameOf(Op aOp)
{
    // The entries must stay in the order of the Op enumerators. They also become test name
    // suffixes, which limits them to letters, digits and underscores.
    static const char* const names[] = {"add", "sub", "mul", "div"};
    return names[static_cast<int>(aOp)];
}

void PrintTo(Op aOp, std::ostream* aOut) { *aOut << nameOf(aOp); }

DataValue apply(Op aOp, const DataValue& a, const DataValue& b, const DataType& aResult, const MathMode& aMode)
{
    // Div is handled by the default label, so an operation added to Op would silently divide until
    // it gets a case of its own, here and in applyReference.
    switch (aOp) {
    case Op::Add:
        return DataValue::add(a, b, aResult, aMode);
    case Op::Sub:
        return DataValue::sub(a, b, aResult, aMode);
    case Op::Mul:
        return DataValue::mul(a, b, aResult, aMode);
    default:
        return DataValue::div(a, b, aResult, aMode);
    }
}

template <class Int>
Frac<Int> applyReference(Op aOp, const Frac<Int>& a, const Frac<Int>& b)
{
    // The fractions are exact, so rounding is left wholly to the caller. Callers rule out a zero
    // divisor before they come here, since a / b would otherwise get a zero denominator.
    switch (aOp) {
    case Op::Add:
        return a + b;
    case Op::Sub:
        return a - b;
    case Op::Mul:
        return a * b;
    default:
        return a / b;
    }
}

struct Triple {
    Format a;
    Format b;
    Format result;
};

std::string describe(Op aOp, const Triple& t)
{
    return std::string(nameOf(aOp)) + " " + FxpRef::describe(t.a) + " , " + FxpRef::describe(t.b) + " -> " +
           FxpRef::describe(t.result);
}

// The value q * 2^e of a binary-point format in 64-bit integers.
Frac<int64_t> binaryPointValue(int64_t q, int e)
{
    // A negative exponent goes into the denominator, so no bits are lost: q = 5 with e = -2 is
    // 5/4, and with e = 1 it is 10/1. The power and the product must fit in 64 bits, which holds
    // only for small formats.
    return e >= 0 ? Frac<int64_t>{q * (int64_t(1) << e), 1} : Frac<int64_t>{q, int64_t(1) << -e};
}

// Rounds x / 2^e to an integer in 64-bit arithmetic.
int64_t roundToBinaryPoint(const Frac<int64_t>& x, int e, int aRounding)
{
    // Dividing by the step turns the value into a count of steps, and only that count is rounded.
    // For 5/4 and e = -3 the step is 1/8 and the count is exactly 10.
    Frac<int64_t> scaled = x / binaryPointValue(1, e);
    return FxpRef::roundQuotient<int64_t>(scaled.num, scaled.den, aRounding);
}

// Every pair of stored values of t.a and t.b, every rounding and overflow mode. Binary-point
// formats small enough for 64-bit reference arithmetic use it; others use big integers.
void checkEveryPair(Op aOp, const Triple& t, bool aUseInt64)
{
    const DataType ta = FxpRef::typeOf(t.a);
    const DataType tb = FxpRef::typeOf(t.b);
    const DataType tr = FxpRef::typeOf(t.result);
    // Grid and range depend on the result format alone, so they are built once here and not for
    // each of the thousands of pairs.
    const FxpRef::Grid grid(t.result);
    const FxpRef::Range<BigInt> range(t.result);
    // The 64-bit range is read only when the result format is within the same limit of 60. For
    // wider results the 8-bit format merely gives the constructor something that fits.
    const FxpRef::Range<int64_t> narrowRange(t.result.wl <= 60 ? t.result : Format{true, 8, 0});
    // Building the 21 modes up front keeps their construction out of the inner loops. The indices
    // match those of the expected table.
    MathMode modes[7][3];
    for (int r = 0; r < 7; ++r) {
        for (int o = 0; o < 3; ++o) {
            modes[r][o] = MathMode(r, o);
        }
    }
    const bool isDiv = aOp == Op::Div;
    // The count spans the whole triple. After ten reports further mismatches stay silent, which
    // keeps the log readable while the test has already failed.
    int failures = 0;
    for (int64_t qa = FxpRef::minStored<int64_t>(t.a); qa <= FxpRef::maxStored<int64_t>(t.a); ++qa) {
        DataValue va = DataValue::fromStored(ta, qa);
        for (int64_t qb = FxpRef::minStored<int64_t>(t.b); qb <= FxpRef::maxStored<int64_t>(t.b); ++qb) {
            DataValue vb = DataValue::fromStored(tb, qb);
            Exact rb = FxpRef::realOf(t.b, qb);
            // A zero divisor has no reference quotient, so the throw is checked and the pair ends
            // here. The real value is tested, not the stored integer, because a bias can move zero
            // away from stored 0.
            if (isDiv && rb.num == 0) {
                EXPECT_THROW(DataValue::div(va, vb, tr, modes[0][0]), FXP::DivisionByZero) << describe(aOp, t);
                continue;
            }
            // expected[m][o]: the reference for rounding m and overflow o.
            int64_t expected[7][3];
            // This branch looks only at exponents, so a caller may ask for it only if all three
            // formats have slope 1 and bias 0. Otherwise the reference itself would be wrong.
            if (aUseInt64) {
                Frac<int64_t> r =
                    applyReference(aOp, binaryPointValue(qa, t.a.exp), binaryPointValue(qb, t.b.exp));
                for (int m = 0; m < 7; ++m) {
                    // The reference rounding is resolved per operation, as division may be treated
                    // differently from the rest, hence isDiv. Overflow is applied to the rounded
                    // integer afterwards, so one rounding serves three overflow modes.
                    int64_t rounded = roundToBinaryPoint(r, t.result.exp, FxpRef::resolveRounding(m, isDiv));
                    for (int o = 0; o < 3; ++o) {
                        expected[m][o] = FxpRef::applyOverflow<int64_t>(rounded, t.result, o);
                    }
                }
            } else {
                Exact r = applyReference(aOp, FxpRef::realOf(t.a, qa), rb);
                // The bias comes off before the division by the step. With step 0.109375 and bias
                // 0.5, a real 1.375 gives 0.875 / 0.109375 = 8 steps.
                Exact x = (r - grid.bias) / grid.step;  // rounds to the stored integer
                // Reducing the fraction lets more pairs qualify for the faster 64-bit rounding
                // below; the quotient stays the same.
                BigInt common = gcd(x.num, x.den);
                x.num /= common;
                x.den /= common;
                // The highest set bit of zero is undefined, so adding 1 keeps the argument
                // positive for a zero result. Staying below bit 60 leaves headroom in a signed
                // 64-bit integer.
                const bool small = msb(abs(x.num) + 1) < 60 && msb(x.den) < 60;
                for (int m = 0; m < 7; ++m) {
                    int rounding = FxpRef::resolveRounding(m, isDiv);
                    BigInt rounded = small ? BigInt(FxpRef::roundQuotient<int64_t>(
                                                 x.num.convert_to<int64_t>(), x.den.convert_to<int64_t>(), rounding))
                                           : FxpRef::roundQuotient<BigInt>(x.num, x.den, rounding);
                    for (int o = 0; o < 3; ++o) {
                        // Both ways end in an int64_t, so even a 128-bit result type must produce
                        // values that fit in 64 bits. The callers ensure this with small operands
                        // when the result is wide.
                        expected[m][o] =
                            small && t.result.wl <= 60
                                ? FxpRef::applyOverflow<int64_t>(rounded.convert_to<int64_t>(), narrowRange, o)
                                : FxpRef::applyOverflow<BigInt>(rounded, range, o).convert_to<int64_t>();
                    }
                }
            }
            for (int m = 0; m < 7; ++m) {
                for (int o = 0; o < 3; ++o) {
                    int64_t got = apply(aOp, va, vb, tr, modes[m][o]).toCompact();
                    // The counter rises only on a mismatch, because the comparison is evaluated
                    // first.
                    if (got != expected[m][o] && ++failures <= 10) {
                        ADD_FAILURE() << describe(aOp, t) << ": " << qa << ", " << qb << " rounding " << m
                                      << " overflow " << o << ": got " << got << ", expected " << expected[m][o];
                    }
                }
            }
        }
    }
}

// Random operand formats, stored values and result formats from the list, every mode.
void checkSampled(Op aOp, const std::vector<Format>& aFormats, int aSamples, uint64_t aSeed)
{
    // The generator depends on the seed alone, so the seed in a failure trace replays the same
    // samples.
    std::mt19937_64 rng(aSeed);
    const bool isDiv = aOp == Op::Div;
    for (int sample = 0; sample < aSamples; ++sample) {
        // Braced initialisers are evaluated left to right, so the three draws go to a, b and the
        // result in a fixed order. The stored values are drawn next; changing the order of draws
        // changes what a seed reproduces.
        const Triple t{aFormats[rng() % aFormats.size()], aFormats[rng() % aFormats.size()],
                       aFormats[rng() % aFormats.size()]};
        BigInt qa = FxpRef::randomStored(rng, t.a);
        BigInt qb = FxpRef::randomStored(rng, t.b);
        DataValue va = DataValue::fromStored(FxpRef::typeOf(t.a), FxpRef::storedOf(qa));
        DataValue vb = DataValue::fromStored(FxpRef::typeOf(t.b), FxpRef::storedOf(qb));
        DataType tr = FxpRef::typeOf(t.result);
        Exact rb = FxpRef::realOf(t.b, qb);
        // A zero divisor still uses up a sample, so a division run may check fewer quotients than
        // aSamples.
        if (isDiv && rb.num == 0) {
            EXPECT_THROW(DataValue::div(va, vb, tr, MathMode()), FXP::DivisionByZero);
            continue;
        }
        Exact r = applyReference(aOp, FxpRef::realOf(t.a, qa), rb);
        FxpRef::Grid grid(t.result);
        for (int m = 0; m < 7; ++m) {
            // One exact value serves all 21 modes: it is rounded once per rounding mode, then
            // passed through each overflow mode.
            BigInt rounded = FxpRef::roundToGrid(r, grid, FxpRef::resolveRounding(m, isDiv));
            for (int o = 0; o < 3; ++o) {
                BigInt expected = FxpRef::applyOverflow<BigInt>(rounded, t.result, o);
                BigInt got = FxpRef::bigOf(apply(aOp, va, vb, tr, MathMode(m, o)).stored());
                // A fatal assertion leaves only this function, so the first mismatch ends the
                // sampling, and the sample number shows how far it got.
                ASSERT_EQ(got, expected) << describe(aOp, t) << ": " << qa << ", " << qb << " rounding " << m
                                         << " overflow " << o << " sample " << sample;
            }
        }
    }
}

// Every pair from the two value lists, every mode, in big integers throughout.
void checkValueLists(Op aOp, const Triple& t, const std::vector<BigInt>& aValuesA, const std::vector<BigInt>& aValuesB)
{
    // Unlike checkEveryPair, this makes no 64-bit shortcut and compares full stored values, so
    // results may use all 128 bits.
    const bool isDiv = aOp == Op::Div;
    const DataType tr = FxpRef::typeOf(t.result);
    const FxpRef::Grid grid(t.result);
    const FxpRef::Range<BigInt> range(t.result);
    for (const BigInt& qa : aValuesA) {
        DataValue va = DataValue::fromStored(FxpRef::typeOf(t.a), FxpRef::storedOf(qa));
        for (const BigInt& qb : aValuesB) {
            DataValue vb = DataValue::fromStored(FxpRef::typeOf(t.b), FxpRef::storedOf(qb));
            Exact rb = FxpRef::realOf(t.b, qb);
            // Zero divisors are passed over without a check here; the throw is covered by the
            // other helpers and by a test of its own.
            if (isDiv && rb.num == 0) {
                continue;
            }
            Exact r = applyReference(aOp, FxpRef::realOf(t.a, qa), rb);
            for (int m = 0; m < 7; ++m) {
                BigInt rounded = FxpRef::roundToGrid(r, grid, FxpRef::resolveRounding(m, isDiv));
                for (int o = 0; o < 3; ++o) {
                    BigInt expected = FxpRef::applyOverflow<BigInt>(rounded, range, o);
                    BigInt got = FxpRef::bigOf(apply(aOp, va, vb, tr, MathMode(m, o)).stored());
                    ASSERT_EQ(got, expected) << describe(aOp, t) << ": " << qa << ", " << qb << " rounding " << m
                                             << " overflow " << o;
                }
            }
        }
    }
}

// The shared formats are six bits wide with different steps and signs. This one runs from -8 to
// 7.75 in steps of 0.25, the next from 0 to 7.875 in steps of 0.125.
const Format S6m2{true, 6, -2};
const Format U6m3{false, 6, -3};
const Format S6p1{true, 6, 1};
const Format S6m5{true, 6, -5};

}  // namespace

class FxpArithEveryOp : public ::testing::TestWithParam<Op> {};

TEST_P(FxpArithEveryOp, SixBitBinaryPointPairsExhaustively)
{
    // The results mix fine and coarse steps with narrow ranges to provoke rounding and overflow.
    // The unsigned 4-bit one has step 4 and ends at 60, and negative values fall below both
    // unsigned ones.
    const Format results[] = {{true, 8, -3}, {false, 7, -1}, {true, 12, -8}, {false, 4, 2}, {true, 6, 0}};
    const Triple triples[] = {
        {S6m2, S6m2, results[0]}, {S6m2, S6m2, results[4]}, {S6m2, U6m3, results[1]}, {S6m2, U6m3, results[2]},
        {U6m3, S6p1, results[3]}, {U6m3, S6p1, results[0]}, {S6p1, S6m5, results[2]}, {S6m5, S6m2, results[1]},
    };
    for (const Triple& t : triples) {
        // Two six-bit operands make 64 * 64 = 4096 pairs, each in 21 modes. The 64-bit reference
        // is allowed since these formats have neither slope nor bias.
        checkEveryPair(GetParam(), t, true);
    }
}

TEST_P(FxpArithEveryOp, SixBitSlopeAndBiasPairsExhaustively)
{
    // Its values are 0.1875 * q + 0.25, so stored integers cannot simply be added or multiplied:
    // the bias has to enter the arithmetic. Triples below put slope and bias on the operands, on
    // the result, or on both.
    const Format slopeBiasA{true, 6, -3, 1.5, 0.25};
    const Format slopeBiasB{false, 6, -1, 1.25, -4.0};
    const Format slopeBiasResult{true, 8, -4, 1.75, 0.5};
    const Format slopeOnlyResult{false, 8, -2, 1.1};
    const Triple triples[] = {
        {slopeBiasA, slopeBiasB, slopeBiasResult},
        {slopeBiasA, S6m2, {true, 8, -3}},
        {S6m2, U6m3, slopeBiasResult},
        {slopeBiasB, S6p1, slopeOnlyResult},
    };
    for (const Triple& t : triples) {
        // The flag must be false, as the 64-bit reference would ignore slope and bias.
        checkEveryPair(GetParam(), t, false);
    }
}

TEST_P(FxpArithEveryOp, PairsWithFarApartExponentsExhaustively)
{
    // Alignments and quotients beyond 128 bits: the big-number path, with 4-bit operands.
    const Format huge{true, 4, 60};
    // The exponents lie 130 apart, so a common grid for huge and tiny needs more than 128 bits.
    const Format tiny{true, 4, -70};
    // In the second triple a huge value q * 2^60 is 32 * q steps of 2^55, at most 224 of the 255
    // available. The tiny operand adds far less than one step, yet it must still decide the
    // directed roundings of a sum.
    const Triple triples[] = {
        {huge, tiny, {true, 8, -70}},
        {tiny, huge, {false, 8, 55}},
        {huge, {false, 4, -64, 1.5}, {true, 10, -3}},
        {tiny, {true, 4, 66, 1.0, 0.5}, {true, 6, -1}},
    };
    for (const Triple& t : triples) {
        checkEveryPair(GetParam(), t, false);
    }
}

TEST_P(FxpArithEveryOp, SixBitPairsIntoWideResultsExhaustively)
{
    // Results wider than 64 bits take the big-number path; small operands give it every kind of
    // tie and overflow.
    const Triple triples[] = {
        {S6m2, U6m3, {true, 128, 1}},
        {{true, 6, -3, 1.5, 0.25}, S6p1, {true, 72, -1, 1.25, 0.5}},
        {U6m3, S6m5, {true, 100, -4}},
        {S6m5, {false, 4, -2}, {true, 65, -1}},
    };
    for (const Triple& t : triples) {
        checkEveryPair(GetParam(), t, false);
    }
}

TEST_P(FxpArithEveryOp, WideValuesNearTheEndsWithSmallValues)
{
    // Magnitudes of 2^126 and more take the big-number path; halving exponents make ties.
    const Format wideSigned{true, 128, -1};
    const Format wideUnsigned{false, 128, -2};
    const Format small{true, 4, -1};
    const Triple triples[] = {
        {wideSigned, small, {true, 128, 0}},
        {small, wideUnsigned, {false, 128, -1}},
        {wideSigned, wideSigned, {true, 8, 0}},  // neighbours differ by half a result step
    };
    for (const Triple& t : triples) {
        // Operands of 128 bits cannot be run through exhaustively, so selected values stand for
        // the range.
        checkValueLists(GetParam(), t, FxpRef::endsAndMiddle(t.a, 6), FxpRef::endsAndMiddle(t.b, 4));
    }
}

TEST_P(FxpArithEveryOp, SixteenBitFormatsSampled)
{
    const std::vector<Format> formats = {
        {true, 16, -8}, {false, 16, -4}, {true, 16, 3}, {true, 16, -15}, {false, 16, 0}, {true, 16, -10, 1.3, 0.7},
    };
    // Adding the operation gives each one its own sequence of samples. The trace prints the sum,
    // which is the seed actually used.
    const uint64_t seed = FxpRef::testSeed() + static_cast<uint64_t>(GetParam());
    SCOPED_TRACE("seed " + std::to_string(seed));
    checkSampled(GetParam(), formats, 1500, seed);
}

TEST_P(FxpArithEveryOp, WideFormatsSampled)
{
    // Widths from 24 to 128 bits are mixed with exponents from -200 to 10, so random triples range
    // from close to far-apart alignments. The thirteen formats allow 2197 triples, more than the
    // samples drawn, so one run covers only part of them.
    const std::vector<Format> formats = {
        {true, 32, -16},  {false, 32, 0},    {true, 64, -32},  {false, 64, 0},
        {false, 64, -64}, {true, 64, 10},    {true, 128, -64}, {false, 128, 0},
        {true, 100, -50}, {true, 64, -20, 1.25, -3.0},        {false, 128, -10, 1.0, 5.5},
        {true, 40, -200}, {true, 24, -8, 0.9, 0.0},
    };
    // The offset of 100 keeps these seeds apart from those of the 16-bit test, which adds only 0
    // to 3.
    const uint64_t seed = FxpRef::testSeed() + 100 + static_cast<uint64_t>(GetParam());
    SCOPED_TRACE("seed " + std::to_string(seed));
    checkSampled(GetParam(), formats, 1500, seed);
}

INSTANTIATE_TEST_SUITE_P(Fxp, FxpArithEveryOp, ::testing::Values(Op::Add, Op::Sub, Op::Mul, Op::Div),
                         [](const ::testing::TestParamInfo<Op>& aInfo) { return std::string(nameOf(aInfo.param)); });

TEST(FxpArith, NegateEveryEightBitValue)
{
    // Negation into the same signed format overflows at one end: stored -128 would need 128, one
    // above the maximum. Negative results also fall outside the unsigned format in the list below.
    const std::vector<Format> formats = {{true, 8, -3}, {false, 8, 0}, {true, 8, 2}, {true, 8, -2, 1.5, 0.25}};
    const std::vector<Format> results = {{true, 8, -3}, {false, 6, -1}, {true, 9, 0}, {true, 8, -4, 1.25, -1.0}};
    for (const Format& from : formats) {
        DataType t = FxpRef::typeOf(from);
        for (int64_t q = FxpRef::minStored<int64_t>(from); q <= FxpRef::maxStored<int64_t>(from); ++q) {
            DataValue v = DataValue::fromStored(t, q);
            // The whole real value is negated, bias included. For 0.375 * q + 0.25, stored 0 must
            // give -0.25, so flipping the sign of the stored integer would not do.
            Exact negated = FxpRef::integer(0) - FxpRef::realOf(from, q);
            for (const Format& to : results) {
                FxpRef::Grid grid(to);
                for (int m = 0; m < 7; ++m) {
                    BigInt rounded = FxpRef::roundToGrid(negated, grid, FxpRef::resolveRounding(m, false));
                    for (int o = 0; o < 3; ++o) {
                        BigInt expected = FxpRef::applyOverflow<BigInt>(rounded, to, o);
                        ASSERT_EQ(BigInt(DataValue::neg(v, FxpRef::typeOf(to), MathMode(m, o)).toCompact()), expected)
                            << q << " of " << FxpRef::describe(from) << " into " << FxpRef::describe(to) << " " << m
                            << " " << o;
                    }
                }
            }
            // A boolean result asks whether the exact value is nonzero, with no rounding first, so
            // small fractions count as true.
            EXPECT_EQ(DataValue::neg(v, DataType::booleanT(), MathMode()).toBool(), negated.num != 0);
        }
    }
}

TEST(FxpArith, DivisionByZeroThrowsIntoFixedPointAndBoolean)
{
    const MathMode mode;
    const DataValue one = DataValue::fromStored(DataType::intT(true, 8), 1);
    // Zero is judged by real value across the kinds: fixed point, a bias that cancels the stored
    // part, a 128-bit integer, both signs of floating zero, a boolean and a scaled double.
    const DataValue zeros[] = {
        DataValue::fromStored(DataType::fixpt(true, 8, -3), 0),
        DataValue::fromStored(DataType::fixpt(true, 8, -2, 1.0, -0.5), 2),  // 0.25 * 2 - 0.5
        DataValue::fromStored(DataType::intT(false, 128), 0),
        DataValue::fromDouble(DataType::doubleT(), 0.0, mode),
        DataValue::fromDouble(DataType::doubleT(), -0.0, mode),
        DataValue::fromFloat(DataType::singleT(), 0.0f, mode),
        DataValue::fromBool(DataType::booleanT(), false, mode),
        DataValue::fromDouble(DataType::scaledDouble(true, 8, -2), 0.0, mode),
    };
    const DataType results[] = {DataType::fixpt(true, 16, -8), DataType::fixpt(true, 16, -8, 1.5, 0.5),
                                DataType::intT(false, 128), DataType::booleanT()};
    for (const DataValue& zero : zeros) {
        // This confirms the premise first; a nonzero entry would make the missing throw below
        // misleading.
        ASSERT_TRUE(zero.isZero()) << zero;
        for (const DataType& r : results) {
            EXPECT_THROW(DataValue::div(one, zero, r, mode), FXP::DivisionByZero) << zero << " into " << r;
        }
        // Floating-point results follow IEEE.
        double quotient = DataValue::div(one, zero, DataType::doubleT(), mode).toDouble();
        // The sign of the infinity is left open because the list includes -0.0, which yields
        // negative infinity. Zero over zero gives NaN instead.
        EXPECT_TRUE(std::isinf(quotient)) << zero;
        EXPECT_TRUE(std::isnan(DataValue::div(zero, zero, DataType::singleT(), mode).toDouble()));
    }
}

TEST(FxpArith, MixedKindOperandsAreExactIntoFixedPoint)
{
    const uint64_t seed = FxpRef::testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 rng(seed);
    const Format fixed{true, 20, -12};
    const std::vector<Format> results = {{true, 64, -60}, {true, 16, -4}, {false, 32, -20, 1.5, 0.125},
                                         {true, 128, -100}};
    const Op ops[] = {Op::Add, Op::Sub, Op::Mul, Op::Div};
    for (int sample = 0; sample < 800; ++sample) {
        double x = FxpRef::randomDouble(rng, -30, 20);
        DataValue floating;
        // The sample number cycles through the four kinds, so each gets 200 of the 800 samples.
        switch (sample % 4) {
        case 0:
            floating = DataValue::fromDouble(DataType::doubleT(), x, MathMode());
            break;
        case 1:
            // The reference uses x, so it must first become the value a single can hold; otherwise
            // that conversion's own rounding would look like an arithmetic error.
            x = static_cast<double>(static_cast<float>(x));
            floating = DataValue::fromDouble(DataType::singleT(), x, MathMode());
            break;
        case 2:
            // No rounding of x to the 16-bit type is applied in the reference, so the scaled
            // double is expected to carry the full double through the arithmetic.
            floating = DataValue::fromDouble(DataType::scaledDouble(true, 16, -4), x, MathMode());
            break;
        default:
            x = rng() % 2 == 0 ? 1.0 : 0.0;
            floating = DataValue::fromBool(DataType::booleanT(), x != 0.0, MathMode());
            break;
        }
        BigInt q = FxpRef::randomStored(rng, fixed);
        DataValue v = DataValue::fromStored(FxpRef::typeOf(fixed), FxpRef::storedOf(q));
        const Op op = ops[rng() % 4];
        const bool floatingFirst = rng() % 2 == 0;
        // The exact operands are swapped together with the typed ones, which matters for
        // subtraction and division.
        const Exact a = floatingFirst ? FxpRef::exactOf(x) : FxpRef::realOf(fixed, q);
        const Exact b = floatingFirst ? FxpRef::realOf(fixed, q) : FxpRef::exactOf(x);
        const DataValue& va = floatingFirst ? floating : v;
        const DataValue& vb = floatingFirst ? v : floating;
        const Format& to = results[rng() % results.size()];
        const int m = static_cast<int>(rng() % 7);
        const int o = static_cast<int>(rng() % 3);
        // Either operand may be the zero divisor: a false boolean, for example, or a stored 0 of
        // the fixed format.
        if (op == Op::Div && b.num == 0) {
            EXPECT_THROW(apply(op, va, vb, FxpRef::typeOf(to), MathMode(m, o)), FXP::DivisionByZero);
            continue;
        }
        BigInt expected = FxpRef::quantise(applyReference(op, a, b), to, FxpRef::resolveRounding(m, op == Op::Div), o);
        ASSERT_EQ(FxpRef::bigOf(apply(op, va, vb, FxpRef::typeOf(to), MathMode(m, o)).stored()), expected)
            << nameOf(op) << " " << va << " , " << vb << " into " << FxpRef::describe(to) << " " << m << " " << o;
    }
}

TEST(FxpArith, BooleanResultIsExactResultNonzero)
{
    // With step 0.25 and bias 0.5, stored -2 is zero. A sum is zero when qa + qb = -4, a
    // difference when qa equals qb, and a product when either is -2, so testing stored integers
    // for zero would give wrong answers.
    const DataType t = DataType::fixpt(true, 6, -2, 1.0, 0.5);
    const DataType b = DataType::booleanT();
    // The loops cover the whole six-bit range, -32 to 31, so each of these zero cases occurs among
    // the 4096 pairs.
    for (int64_t qa = -32; qa < 32; ++qa) {
        for (int64_t qb = -32; qb < 32; ++qb) {
            Exact ra = FxpRef::realOf({true, 6, -2, 1.0, 0.5}, qa);
            Exact rb = FxpRef::realOf({true, 6, -2, 1.0, 0.5}, qb);
            DataValue va = DataValue::fromStored(t, qa);
            DataValue vb = DataValue::fromStored(t, qb);
            EXPECT_EQ(DataValue::add(va, vb, b, MathMode()).toBool(), (ra + rb).num != 0);
            EXPECT_EQ(DataValue::sub(va, vb, b, MathMode()).toBool(), (ra - rb).num != 0);
            EXPECT_EQ(DataValue::mul(va, vb, b, MathMode()).toBool(), (ra * rb).num != 0);
        }
    }
}
