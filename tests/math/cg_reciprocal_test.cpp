// The exact fixed-point reciprocal and inverse: every stored input of 8-bit and 16-bit formats,
// input and output formats differing, against 1/u in exact rational arithmetic quantised into
// y under the call's rounding and overflow modes; bit-exact for binary-point types, within one
// LSB of y with a slope adjustment or a bias. u = 0 gives the largest y.
#include <ostream>
#include <string>
#include <vector>

#include "CoderCases.hpp"
#include "TrigFixture.hpp"

namespace {

using qxtest::Callee;

struct ReciprocalCase {
    const char* name;
    FxpRef::Format u;
    FxpRef::Format y;
    bool binaryPoint;  // bit-exact; otherwise within one LSB
    bool everyMode;    // every mode for every callee; otherwise the modes rotate

    friend void PrintTo(const ReciprocalCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }
};

std::string caseName(const ::testing::TestParamInfo<ReciprocalCase>& aInfo) { return aInfo.param.name; }

// The binary-point and the slope-or-bias cases, quick (rotating modes) or every mode.
std::vector<ReciprocalCase> reciprocalCases(bool aEveryMode, bool aSixteenBit)
{
    using F = FxpRef::Format;
    if (aSixteenBit) {
        return {{"s16En8_to_s16En12", F{true, 16, -8}, F{true, 16, -12}, true, aEveryMode},
                 {"u16En14_to_s16En6", F{false, 16, -14}, F{true, 16, -6}, true, aEveryMode}};
    }
    return {
            {"s8En4_to_s8En3", F{true, 8, -4}, F{true, 8, -3}, true, aEveryMode},
            {"u8En6_to_u8En2", F{false, 8, -6}, F{false, 8, -2}, true, aEveryMode},
            {"s8En5_to_u8En4", F{true, 8, -5}, F{false, 8, -4}, true, aEveryMode},
            {"int8_to_s16En14", F{true, 8, 0}, F{true, 16, -14}, true, aEveryMode},
            {"u8E2_to_s8En10", F{false, 8, 2}, F{true, 8, -10}, true, aEveryMode},
            // The numerator 2^-3 is below one.
            {"u8E2_to_u8E1", F{false, 8, 2}, F{false, 8, 1}, true, aEveryMode},
            {"s8En4_slope0p75_to_s8En3", F{true, 8, -4, 0.75}, F{true, 8, -3}, false, aEveryMode},
            {"u8En6_to_u8En2_slope1p25", F{false, 8, -6}, F{false, 8, -2, 1.25}, false, aEveryMode},
            {"s8En4_slope1p25_to_s16En10_slope0p75", F{true, 8, -4, 1.25}, F{true, 16, -10, 0.75}, false, aEveryMode},
            {"s8En4_bias10_to_u8En6", F{true, 8, -4, 1.0, 10.0}, F{false, 8, -6}, false, aEveryMode},
            // Zero is a stored value away from stored 0.
            {"s8En3_biasm10_to_s8En6", F{true, 8, -3, 1.0, -10.0}, F{true, 8, -6}, false, aEveryMode},
            {"u8En4_to_s8En4_bias2", F{false, 8, -4}, F{true, 8, -4, 1.0, 2.0}, false, aEveryMode},
            // A bias that is no multiple of the slope.
            {"u8En2_bias0p3_to_u8En6", F{false, 8, -2, 1.0, 0.3}, F{false, 8, -6}, false, aEveryMode},
    };
}

class ReciprocalFixptTest : public qxtest::TrigTest, public ::testing::WithParamInterface<ReciprocalCase> {
protected:
    CG::Type* typeOf(const FxpRef::Format& aFormat) { return qxtest::fixptTypeOf(*this, aFormat); }
};

TEST_P(ReciprocalFixptTest, MatchesTheExactQuotient)
{
    const ReciprocalCase& c = GetParam();
    struct Built {
        CG::Fcn* fcn;
        std::pair<int, int> modes;
        const char* what;
    };
    std::vector<std::pair<int, int>> modes = qxtest::everyMode();
    std::vector<Built> built;
    for (CG::AlgorithmIntrinsic id : {CG::RECIPROCAL, CG::INVERSE}) {
        for (size_t m = 0; m < modes.size(); ++m) {
            if (!c.everyMode && m % 4 != (id == CG::RECIPROCAL ? 0u : 1u)) {
                continue;
            }
            std::string name = std::string(id == CG::RECIPROCAL ? "r" : "i") + std::to_string(m);
            Callee callee = Callee::algorithm(id).withModes(modes[m].first, modes[m].second).inlined(m % 2 == 0);
            built.push_back({callFcn(name.c_str(), callee, {typeOf(c.u)}, typeOf(c.y)), modes[m],
                             id == CG::RECIPROCAL ? "reciprocal" : "inverse"});
        }
    }
    lower();
    ASSERT_EQ(verifyAll(), "");
    ASSERT_TRUE(remainingCallees(module).empty());
    ASSERT_TRUE(remainingCallees(utilities).empty());
    int64_t yMax = FxpRef::maxStored<FxpRef::BigInt>(c.y).convert_to<int64_t>();
    for (const Built& b : built) {
        // A quotient: simplest rounds toward zero.
        int rounding = FxpRef::resolveRounding(b.modes.second, true);
        int overflow = b.modes.first == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP;
        qxtest::StoredSweep sweep;
        sweep.tolerance = c.binaryPoint ? 0 : 1;
        sweep.wrapsAround = overflow == FxpRef::WRAP;
        EXPECT_TRUE(sweepStored(
            b.fcn,
            [&](int64_t aQ) -> int64_t {
                FxpRef::Exact u = FxpRef::realOf(c.u, aQ);
                if (u.num == 0) {
                    return yMax;
                }
                return FxpRef::quantise(FxpRef::Exact{1, 1} / u, c.y, rounding, overflow).convert_to<int64_t>();
            },
            sweep))
            << b.what << " of " << FxpRef::describe(c.u) << " into " << FxpRef::describe(c.y) << ", overflow "
            << b.modes.first << ", rounding " << b.modes.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReciprocalFixptTest, ::testing::ValuesIn(reciprocalCases(false, false)), caseName);
INSTANTIATE_TEST_SUITE_P(EveryMode, ReciprocalFixptTest, ::testing::ValuesIn(reciprocalCases(true, false)), caseName);
INSTANTIATE_TEST_SUITE_P(SixteenBit, ReciprocalFixptTest, ::testing::ValuesIn(reciprocalCases(true, true)), caseName);

}  // namespace
