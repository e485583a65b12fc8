// Saturation end to end: every input of the signed and unsigned 8-bit formats with fraction
// lengths -2 to 10 under slopes 1, 0.75 and 1.25 and biases 0 and +-10, with limits inside the
// range, a lower limit above the upper one, the whole range, limits of a finer type between
// the values of u and limits of an integer type far outside them; into u's own type (strict
// comparisons), a wider and a coarser type (inclusive ones, each rounding mode), with and
// without an operation type from the record; against an exact rational reference. Floating
// point on the special values.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "RoundingReference.hpp"

namespace {

using CG::Type;
using qxtest::Callee;
using Int128 = __int128;

// A fixed-point format: signedness, word length, fraction length, slope as a ratio, bias.
struct Format {
    bool isSigned;
    unsigned wordLength;
    int fractionLength;
    int slopeNum;
    int slopeDen;
    int bias;

    bool operator==(const Format& aOther) const
    {
        return isSigned == aOther.isSigned && wordLength == aOther.wordLength && fractionLength == aOther.fractionLength &&
               slopeNum * aOther.slopeDen == aOther.slopeNum * slopeDen && bias == aOther.bias;
    }
    int64_t minStored() const { return isSigned ? -(int64_t(1) << (wordLength - 1)) : 0; }
    int64_t maxStored() const { return isSigned ? (int64_t(1) << (wordLength - 1)) - 1 : (int64_t(1) << wordLength) - 1; }
};

// Real values as integers in units of 2^-SCALE_BITS: every value here is such a multiple.
constexpr int SCALE_BITS = 24;

Int128 pow2(int aExponent) { return Int128(1) << aExponent; }

// The value of a stored integer in units of 2^-SCALE_BITS.
Int128 scaledValue(const Format& aFormat, int64_t aStored)
{
    Int128 v = Int128(aStored) * aFormat.slopeNum * pow2(SCALE_BITS - aFormat.fractionLength) / aFormat.slopeDen;
    return v + Int128(aFormat.bias) * pow2(SCALE_BITS);
}

// aNum / aDen (aDen > 0) rounded in a rounding mode of the IR.
int64_t roundRational(Int128 aNum, Int128 aDen, int aMode)
{
    Int128 q = aNum / aDen;
    Int128 r = aNum % aDen;
    if (r < 0) {
        q -= 1;
        r += aDen;
    }
    // Now aNum = q * aDen + r with 0 <= r < aDen: q is the floor.
    if (r == 0) {
        return static_cast<int64_t>(q);
    }
    bool negative = aNum < 0;
    Int128 twice = 2 * r;
    switch (aMode) {
    case FXP_ROUND_FLOOR:
    case FXP_ROUND_SIMPLEST:  // a fixed-point value quantised: floor
        return static_cast<int64_t>(q);
    case FXP_ROUND_CEIL:
        return static_cast<int64_t>(q + 1);
    case FXP_ROUND_ZERO:
        return static_cast<int64_t>(negative ? q + 1 : q);
    case FXP_ROUND_NEAREST:
        return static_cast<int64_t>(twice >= aDen ? q + 1 : q);
    case FXP_ROUND_ROUND:
        return static_cast<int64_t>(twice > aDen || (twice == aDen && !negative) ? q + 1 : q);
    case FXP_ROUND_CONVERGENT:
        return static_cast<int64_t>(twice > aDen || (twice == aDen && (q % 2 != 0)) ? q + 1 : q);
    default:
        ADD_FAILURE() << "rounding mode " << aMode;
        return 0;
    }
}

// The stored integer of aFormat nearest a scaled value in the rounding mode, wrapped into the
// word length.
int64_t quantized(const Format& aFormat, Int128 aScaled, int aMode)
{
    Int128 num = (aScaled - Int128(aFormat.bias) * pow2(SCALE_BITS)) * aFormat.slopeDen;
    Int128 den = Int128(aFormat.slopeNum) * pow2(SCALE_BITS - aFormat.fractionLength);
    int64_t q = roundRational(num, den, aMode);
    uint64_t mask = (uint64_t(1) << aFormat.wordLength) - 1;
    uint64_t bits = static_cast<uint64_t>(q) & mask;
    if (aFormat.isSigned && (bits >> (aFormat.wordLength - 1)) != 0) {
        return static_cast<int64_t>(bits | ~mask);
    }
    return static_cast<int64_t>(bits);
}

// One saturate call: the limit type and stored limits, the output format and rounding mode,
// and the record's operation type.
struct Variant {
    std::string name;
    Format limits;
    int64_t lowerStored;
    int64_t upperStored;
    Format output;
    int rounding;
    const Format* operation;  // null: no record
};

struct UFormatCase {
    Format u;
};

std::string formatName(const Format& aFormat)
{
    std::ostringstream text;
    text << (aFormat.isSigned ? "s" : "u") << aFormat.wordLength << "_fl" << (aFormat.fractionLength < 0 ? "m" : "")
         << std::abs(aFormat.fractionLength) << "_slope" << aFormat.slopeNum << "over" << aFormat.slopeDen << "_bias"
         << (aFormat.bias < 0 ? "m" : "") << std::abs(aFormat.bias);
    return text.str();
}

void PrintTo(const UFormatCase& aCase, std::ostream* aOut) { *aOut << formatName(aCase.u); }

std::string caseName(const ::testing::TestParamInfo<UFormatCase>& aInfo) { return formatName(aInfo.param.u); }

class SaturateTest : public qxtest::LoweringTest {
protected:
    Type* typeOf(const Format& aFormat)
    {
        return t().fixptType(aFormat.isSigned, aFormat.wordLength, static_cast<double>(aFormat.slopeNum) / aFormat.slopeDen,
                             -aFormat.fractionLength, aFormat.bias);
    }
};

class SaturateSweep : public SaturateTest, public ::testing::WithParamInterface<UFormatCase> {};

TEST_P(SaturateSweep, EveryInputMatchesTheExactClamp)
{
    const Format& u = GetParam().u;
    int64_t span = u.maxStored() - u.minStored();
    auto at = [&](double aFraction) { return u.minStored() + static_cast<int64_t>(aFraction * span); };
    // A finer type between the values of u, a wide signed type holding every value of u
    // exactly, a coarser one, and an integer type.
    Format finer{true, 32, u.fractionLength + 3, 1, 1, 0};
    Format wide{true, 32, u.fractionLength + 3, 1, 1, 0};
    Format coarse{true, 16, u.fractionLength - 1, 1, 1, 0};
    Format int16{true, 16, 0, 1, 1, 0};
    auto inFiner = [&](int64_t aStored, int aStep) {
        return static_cast<int64_t>(scaledValue(u, aStored) / pow2(SCALE_BITS - finer.fractionLength)) + aStep;
    };
    std::vector<Variant> variants;
    for (const Format* y : {&u, static_cast<const Format*>(&wide)}) {
        std::string out = y == &u ? "into u's type" : "into a wider type";
        variants.push_back({"limits inside, " + out, u, at(0.25), at(0.7), *y, FXP_ROUND_FLOOR, nullptr});
        variants.push_back({"lower above upper, " + out, u, at(0.6), at(0.3), *y, FXP_ROUND_FLOOR, nullptr});
        variants.push_back({"limits between values of u, " + out, finer, inFiner(at(0.25), 1), inFiner(at(0.7), -1),
                            *y, FXP_ROUND_FLOOR, nullptr});
    }
    variants.push_back({"the whole range", u, u.minStored(), u.maxStored(), u, FXP_ROUND_FLOOR, nullptr});
    variants.push_back({"integer limits far outside", int16, -1000, 1000, u, FXP_ROUND_FLOOR, nullptr});
    for (int rounding : {FXP_ROUND_ZERO, FXP_ROUND_NEAREST, FXP_ROUND_CEIL, FXP_ROUND_FLOOR, FXP_ROUND_SIMPLEST,
                         FXP_ROUND_ROUND, FXP_ROUND_CONVERGENT}) {
        std::string mode = " (rounding " + std::to_string(rounding) + ")";
        variants.push_back({"limits inside, into a coarser type" + mode, u, at(0.25), at(0.7), coarse, rounding, nullptr});
        variants.push_back({"limits between values of u, into a coarser type" + mode, finer, inFiner(at(0.2), 1),
                            inFiner(at(0.8), -1), coarse, rounding, nullptr});
    }
    // With a record: comparisons in a type that holds u and the limits exactly.
    variants.push_back({"limits inside, with a record", u, at(0.25), at(0.7), u, FXP_ROUND_FLOOR, &wide});
    variants.push_back({"limits between values of u, with a record", finer, inFiner(at(0.25), 1),
                        inFiner(at(0.7), -1), coarse, FXP_ROUND_NEAREST, &wide});

    std::vector<CG::Fcn*> fcns;
    for (const Variant& v : variants) {
        Callee callee = Callee::intrinsic(CG::INTRINSIC_SATURATE).withModes(OVERFLOW_MODE_WRAP, v.rounding);
        if (v.operation != nullptr) {
            callee.withOperationType(typeOf(*v.operation));
        }
        Type* limitType = typeOf(v.limits);
        fcns.push_back(callFcn(("f" + std::to_string(fcns.size())).c_str(), callee, {typeOf(u), limitType, limitType},
                               typeOf(v.output)));
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(module).empty());
    for (size_t i = 0; i < variants.size(); ++i) {
        const Variant& v = variants[i];
        // Strict comparisons where u and y have one type, inclusive ones otherwise.
        bool strict = v.output == u;
        Int128 lower = scaledValue(v.limits, v.lowerStored);
        Int128 upper = scaledValue(v.limits, v.upperStored);
        int failures = 0;
        std::ostringstream report;
        for (int64_t q = u.minStored(); q <= u.maxStored(); ++q) {
            Int128 value = scaledValue(u, q);
            Int128 clamped = (strict ? value > upper : value >= upper) ? upper
                             : (strict ? value < lower : value <= lower) ? lower
                                                                        : value;
            int64_t expected = quantized(v.output, clamped, v.rounding);
            int64_t got = runStored(fcns[i], {q, v.lowerStored, v.upperStored});
            if (got != expected && ++failures <= 3) {
                report << "\n  stored u " << q << ": got " << got << ", expected " << expected;
            }
        }
        EXPECT_EQ(failures, 0) << v.name << report.str();
    }
}

std::vector<UFormatCase> everyEightBitFormat()
{
    std::vector<UFormatCase> cases;
    for (bool isSigned : {false, true}) {
        for (int fl = -2; fl <= 10; ++fl) {
            for (int slope : {0, 1, 2}) {
                for (int bias : {0, 10, -10}) {
                    const int num[] = {1, 3, 5};
                    const int den[] = {1, 4, 4};
                    cases.push_back({Format{isSigned, 8, fl, num[slope], den[slope], bias}});
                }
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EightBit, SaturateSweep, ::testing::ValuesIn(everyEightBitFormat()), caseName);

// Floating point: NaN passes, infinities and the largest values clamp, the upper limit first
// (also when the lower one lies above it), into the same and a narrower type.
TEST_F(SaturateTest, FloatingPointSpecialValues)
{
    CG::Fcn* same = callFcn("same", Callee::intrinsic(CG::INTRINSIC_SATURATE), {dbl(), dbl(), dbl()}, dbl());
    CG::Fcn* narrower = callFcn("narrower", Callee::intrinsic(CG::INTRINSIC_SATURATE), {dbl(), dbl(), dbl()}, sgl());
    lower();
    ASSERT_EQ(verifyAll(), "");
    std::vector<std::pair<double, double>> limits = {{-1.0, 2.0}, {2.0, -1.0}, {-0.0, 0.0}};
    for (double u : qxtest::roundingSpecialValues(false)) {
        for (const auto& l : limits) {
            // Strict comparisons for equal types, inclusive ones for differing types: the
            // values agree except for which zero an equal zero limit gives.
            double strict = u > l.second ? l.second : u < l.first ? l.first : u;
            double inclusive = u >= l.second ? l.second : u <= l.first ? l.first : u;
            std::string what = "u = " + std::to_string(u) + ", limits " + std::to_string(l.first) + ", " +
                               std::to_string(l.second);
            EXPECT_TRUE(qxtest::checkFloatCase(interp(), same, {what, {u, l.first, l.second}, strict}));
            EXPECT_TRUE(qxtest::checkFloatCase(interp(), narrower,
                                               {what + " into single", {u, l.first, l.second}, qxtest::inType(inclusive, true)}));
        }
    }
}

}  // namespace
