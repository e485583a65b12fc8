// Throughput of typed fixed-point operations: the fast path (binary-point, up to 64 bits), the
// 128-bit middle path (slopes, biases, wide words) and the big-number path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fxp/DataValue.hpp"

using FXP::DataType;
using FXP::DataValue;
using FXP::MathMode;

namespace {

// Operands spread over the type's range so that branches are not trivially predicted.
std::vector<DataValue> operands(const DataType& aType, int aCount)
{
    // The seed is fixed, so each call yields the same fractions in the same order and runs stay
    // comparable. Two operand sets of the same type are therefore identical element by element.
    std::vector<DataValue> values;
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < aCount; ++i) {
        // A linear congruential step that relies on unsigned 64-bit wrap-around.
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Dropping 11 bits leaves 53, which a double holds exactly; dividing by 2^53 then gives
        // [0, 1) before the shift by 0.5.
        double fraction = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;  // [-0.5, 0.5)
        // The range is a quarter of the 2^wordLength steps, bias ignored. For s16 it is 2^14 *
        // 2^-8 = 64, so operands lie in [-32, 32) while the type reaches 128.
        double range = aType.isFixedPoint() ? std::ldexp(1.0, static_cast<int>(aType.wordLength()) - 2) *
                                                  std::ldexp(aType.slopeAdjustmentFactor(), aType.fixedExponent())
                                            : 1000.0;
        DataValue v = DataValue::fromDouble(aType, fraction * range, MathMode::nearSaturate());
        // Zero must not survive, because the set may serve as divisors. It arises from tiny
        // fractions and, for an unsigned type such as u64, from negative ones clamped at zero.
        if (v.isZero()) {
            v = DataValue::fromDouble(aType, range / 7, MathMode::nearSaturate());
        }
        values.push_back(v);
    }
    return values;
}

enum Operation { ADD, SUB, MUL, DIV };

void binaryOp(benchmark::State& aState, int aOperation, DataType aLeft, DataType aRight, DataType aResult,
              MathMode aMode)
{
    const std::vector<DataValue> a = operands(aLeft, 256);
    const std::vector<DataValue> b = operands(aRight, 256);
    size_t i = 0;
    for (auto _ : aState) {
        const DataValue& x = a[i & 255];
        // Both sets hold 256 values, so the mask replaces a bounds check. The odd stride 7 visits
        // every element of b once per 256 steps, and since 6i + 3 is odd the two indices never
        // coincide, even where both operands have the same type and hence equal sets.
        const DataValue& y = b[(i * 7 + 3) & 255];
        ++i;
        switch (aOperation) {
        case ADD:
            benchmark::DoNotOptimize(DataValue::add(x, y, aResult, aMode));
            break;
        case SUB:
            benchmark::DoNotOptimize(DataValue::sub(x, y, aResult, aMode));
            break;
        case MUL:
            benchmark::DoNotOptimize(DataValue::mul(x, y, aResult, aMode));
            break;
        default:
            benchmark::DoNotOptimize(DataValue::div(x, y, aResult, aMode));
            break;
        }
    }
    aState.SetItemsProcessed(static_cast<int64_t>(aState.iterations()));
}

void convertOp(benchmark::State& aState, DataType aFrom, DataType aTo, MathMode aMode)
{
    const std::vector<DataValue> a = operands(aFrom, 256);
    size_t i = 0;
    for (auto _ : aState) {
        // The postfix increment binds before the mask, so the index cycles through 0 to 255.
        benchmark::DoNotOptimize(a[i++ & 255].convert(aTo, aMode));
    }
    aState.SetItemsProcessed(static_cast<int64_t>(aState.iterations()));
}

const DataType s16 = DataType::fixpt(true, 16, -8);
const DataType s16b = DataType::fixpt(true, 16, -4);
const DataType s32 = DataType::fixpt(true, 32, -12);
const DataType s64 = DataType::fixpt(true, 64, -20);
const DataType u64 = DataType::fixpt(false, 64, -20);
const DataType s128 = DataType::fixpt(true, 128, -40);
const DataType slopeBias = DataType::fixpt(true, 16, -6, 1.25, 0.5);
const DataType slopeBiasResult = DataType::fixpt(true, 32, -10, 1.5, -2.0);
// One step here is 2^100 against 2^-20 in s64, a shift of 120 bits, so a 16-bit stored value needs
// up to 136 bits when aligned to the result.
const DataType farApart = DataType::fixpt(true, 16, 100);

}  // namespace

BENCHMARK_CAPTURE(binaryOp, add_fast_s16, ADD, s16, s16b, s32, MathMode::floorWrap());
// s16b operands reach about 512 in magnitude and s16 ends near 128, so many of these results
// saturate.
BENCHMARK_CAPTURE(binaryOp, sub_fast_s16_saturate, SUB, s16, s16b, s16, MathMode::nearSaturate());
BENCHMARK_CAPTURE(binaryOp, mul_fast_s32, MUL, s32, s32, s64, MathMode::floorWrap());
BENCHMARK_CAPTURE(binaryOp, mul_fast_s64_rounded, MUL, s64, s64, s32, MathMode(FXP::ROUND_CONVERGENT, 1));
BENCHMARK_CAPTURE(binaryOp, div_fast_s32, DIV, s32, s16, s32, MathMode::nearSaturate());
BENCHMARK_CAPTURE(binaryOp, add_middle_slope_bias, ADD, slopeBias, slopeBias, slopeBiasResult, MathMode::nearSaturate());
BENCHMARK_CAPTURE(binaryOp, div_middle_slope_bias, DIV, slopeBias, s16, slopeBiasResult, MathMode::nearSaturate());
// The exponents add up to -40, that of s128, so no shift is due. Stored operands stay below 2^61
// and products below 2^122, clear of the sign bit.
BENCHMARK_CAPTURE(binaryOp, mul_middle_u64_into_s128, MUL, u64, u64, s128, MathMode::floorWrap());
BENCHMARK_CAPTURE(binaryOp, add_big_far_apart, ADD, farApart, s16, s64, MathMode::nearSaturate());
// Source values spread to about 131072 either way, so nearly all of them saturate in s16.
BENCHMARK_CAPTURE(convertOp, convert_fast_s32_to_s16, s32, s16, MathMode::nearSaturate());
BENCHMARK_CAPTURE(convertOp, convert_middle_to_slope_bias, s32, slopeBias, MathMode::nearSaturate());
BENCHMARK_CAPTURE(convertOp, convert_double_to_s16, DataType::doubleT(), s16, MathMode::nearSaturate());
BENCHMARK_CAPTURE(convertOp, convert_s64_to_double, s64, DataType::doubleT(), MathMode());

BENCHMARK_MAIN();
