// The signed multi-input sum against an exact model of its stored integers: sign strings, a
// seed input or the bias, the end correction, biased inputs, and overflow at each step and at
// the final cast under wrap and saturate.
#include "LoweringHarness.hpp"

#include <cmath>
#include <ostream>
#include <random>

#include "qxir/Symbol.hpp"

namespace {

using CG::Type;
using CG::Value;

// One sum: three inputs u0 (s8En2, bias 0.5), u1 (s8En3), u2 (int8) accumulated in s10En3,
// the result cast to s8En2 (or read as its biased twin).
struct SumCase {
    std::string name;
    const char* signs;
    int seed;  // -1: the bias
    bool endCorrection;
    int overflow;           // the call's overflow mode
    int finalCastOverflow;  // 1: the final cast saturates
    bool biasedY;
};

void PrintTo(const SumCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

std::string sumName(const ::testing::TestParamInfo<SumCase>& aInfo) { return aInfo.param.name; }

// A stored integer wrapped or saturated into aWordLength bits.
int64_t fit(int64_t aValue, unsigned aWordLength, bool aSaturate)
{
    int64_t max = (int64_t(1) << (aWordLength - 1)) - 1;
    int64_t min = -max - 1;
    if (aSaturate) {
        return std::max(min, std::min(max, aValue));
    }
    int64_t span = int64_t(1) << aWordLength;
    int64_t r = ((aValue - min) % span + span) % span + min;
    return r;
}

class SumTest : public qxtest::LoweringTest, public ::testing::WithParamInterface<SumCase> {
protected:
    CG::Var* global(const char* aName, Type* aType)
    {
        CG::Var* v = ctx->newVar(aName, aType, CG::Var::GLOBAL, 0, nullptr);
        module->addSymbol(v);
        return v;
    }
};

TEST_P(SumTest, MatchesTheExactStoredIntegerModel)
{
    const SumCase& c = GetParam();
    Type* in0 = t().fixptType(true, 8, 1.0, -2, 0.5);
    Type* in1 = fix(true, 8, 3);
    Type* in2 = integer(8);
    Type* acc = fix(true, 10, 3);
    Type* out = fix(true, 8, 2);
    Type* y = c.biasedY ? t().fixptType(true, 8, 1.0, -2, 0.5) : out;
    CG::Var* accV = global("accType", acc);
    CG::Var* biasV = global("bias", fix(true, 8, 3));
    CG::Var* endV = global("endCorr", acc);

    CG::Fcn* fcn = makeFcn("s", {in0, in1, in2}, {y});
    auto f = facade(fcn);
    CG::AlgorithmFcnInfo info(out, 0, 0, 0);
    info.setParameters({{"Inputs", c.signs}});
    std::vector<CG::AlgorithmInternals> internals = {{"AccumDataTypeStr", accV},
                                                     {"InitAccumulatorValue", int32_t(c.seed)},
                                                     {"Bias", biasV},
                                                     {"OverflowModeForFinalCast", int32_t(c.finalCastOverflow)}};
    if (c.endCorrection) {
        internals.push_back({"EndCorr", endV});
    }
    info.setInternals(internals);
    CG::MathModes modes(c.overflow, FXP_ROUND_FLOOR);
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < 3; ++i) {
        inputs.push_back(f->derefE(fcn->inputVar(i)));
    }
    CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::SUM, {in0, in1, in2}, {y}, inputs, &modes, &info);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(module).empty());

    interp().setGlobal(biasV, interp().makeStored(fix(true, 8, 3), -37));
    interp().setGlobal(endV, interp().makeStored(acc, 201));
    bool saturate = c.overflow == OVERFLOW_MODE_SATURATE;
    std::mt19937_64 random(37);
    std::uniform_int_distribution<int> stored(-128, 127);
    for (int n = 0; n < 400; ++n) {
        int64_t q[3] = {stored(random), stored(random), stored(random)};
        // In units of 2^-3: u0 loses its bias and keeps its slope (x2), u1 as it is, u2 x8.
        int64_t units[3] = {q[0] * 2, q[1], q[2] * 8};
        int64_t a = c.seed < 0 ? -37 : fit(units[c.seed], 10, saturate);
        for (int i = 0; i < 3; ++i) {
            if (i == c.seed) {
                continue;
            }
            int64_t e = fit(units[i], 10, saturate);  // the conversion into the accumulator
            a = fit(c.signs[i] == '+' ? a + e : a - e, 10, saturate);
        }
        if (c.endCorrection) {
            a = fit(a - 201, 10, saturate);
        }
        int64_t expected = fit(static_cast<int64_t>(std::floor(a / 2.0)), 8, saturate || c.finalCastOverflow == 1);
        std::vector<Value> args;
        for (unsigned i = 0; i < 3; ++i) {
            args.push_back(interp().makeStored(fcn->inputType(i), q[i]));
        }
        int64_t got = interp().run(fcn, args)[0].re().stored().toInt64();
        EXPECT_EQ(got, expected) << "inputs " << q[0] << ", " << q[1] << ", " << q[2] << " (seed 37)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, SumTest,
    ::testing::Values(SumCase{"plus_minus_plus_seed0", "+-+", 0, false, OVERFLOW_MODE_WRAP, 0, false},
                      SumCase{"minus_minus_plus_seed0_reads_no_seed_sign", "--+", 0, false, OVERFLOW_MODE_WRAP, 0, false},
                      SumCase{"seed1_saturating", "+-+", 1, false, OVERFLOW_MODE_SATURATE, 0, false},
                      SumCase{"bias_seed_every_sign_read", "-+-", -1, false, OVERFLOW_MODE_WRAP, 0, false},
                      SumCase{"end_correction_wrap", "+++", 0, true, OVERFLOW_MODE_WRAP, 0, false},
                      SumCase{"end_correction_final_cast_saturates", "+++", 2, true, OVERFLOW_MODE_WRAP, 1, false},
                      SumCase{"biased_output_type", "+-+", -1, true, OVERFLOW_MODE_SATURATE, 1, true}),
    sumName);

}  // namespace
