// Rounding and overflow modes: numbering, defaults, factories, validation, simplest resolution.
#include "fxp/MathMode.hpp"

#include <gtest/gtest.h>

#include "fxp/Errors.hpp"

using FXP::MathMode;

// The expected values are literal integers, so reordering or inserting an enumerator fails here
// even if code that uses the names still builds. Rounding and overflow each count from 0, so a
// bare 1 means nearest as a rounding and saturate as an overflow.
TEST(FxpMathMode, NumberingMatchesTheIr)
{
    EXPECT_EQ(FXP::ROUND_ZERO, 0);
    EXPECT_EQ(FXP::ROUND_NEAREST, 1);
    EXPECT_EQ(FXP::ROUND_CEILING, 2);
    EXPECT_EQ(FXP::ROUND_FLOOR, 3);
    EXPECT_EQ(FXP::ROUND_SIMPLEST, 4);
    EXPECT_EQ(FXP::ROUND_ROUND, 5);
    EXPECT_EQ(FXP::ROUND_CONVERGENT, 6);
    EXPECT_EQ(FXP::OVERFLOW_WRAP, 0);
    EXPECT_EQ(FXP::OVERFLOW_SATURATE, 1);
    EXPECT_EQ(FXP::OVERFLOW_PORTABLE_WRAP, 2);
}

TEST(FxpMathMode, DefaultAndFactories)
{
    struct Case {
        MathMode mode;
        int rounding;
        int overflow;
    };
    // The default-constructed mode and floorWrap() share one expectation, so changing either alone
    // breaks a row.
    const Case cases[] = {
        {MathMode(), FXP::ROUND_FLOOR, FXP::OVERFLOW_WRAP},
        {MathMode::floorWrap(), FXP::ROUND_FLOOR, FXP::OVERFLOW_WRAP},
        {MathMode::nearSaturate(), FXP::ROUND_NEAREST, FXP::OVERFLOW_SATURATE},
        {MathMode::zeroWrap(), FXP::ROUND_ZERO, FXP::OVERFLOW_WRAP},
        {MathMode(FXP::ROUND_CONVERGENT, FXP::OVERFLOW_PORTABLE_WRAP), FXP::ROUND_CONVERGENT,
         FXP::OVERFLOW_PORTABLE_WRAP},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mode.rounding(), c.rounding);
        EXPECT_EQ(c.mode.overflow(), c.overflow);
        // Saturation is tied to one overflow value: the portable wrap row expects false here, like
        // plain wrap.
        EXPECT_EQ(c.mode.saturates(), c.overflow == FXP::OVERFLOW_SATURATE);
        EXPECT_EQ(c.mode, MathMode(c.rounding, c.overflow));
    }
    EXPECT_NE(MathMode::floorWrap(), MathMode::zeroWrap());
    EXPECT_EQ(MathMode::nearSaturate().toString(), "nearest/saturate");
}

TEST(FxpMathMode, EveryValidPairConstructsAndOthersThrow)
{
    // Both loops run two past each end of the valid ranges. That makes 11 * 7 = 77 pairs, of which
    // 7 * 3 = 21 must construct and the other 56 must throw.
    for (int r = -2; r <= 8; ++r) {
        for (int o = -2; o <= 4; ++o) {
            bool valid = r >= 0 && r <= 6 && o >= 0 && o <= 2;
            if (valid) {
                EXPECT_NO_THROW(MathMode(r, o));
            } else {
                EXPECT_THROW(MathMode(r, o), FXP::InvalidMathMode) << r << " " << o;
            }
        }
    }
}

TEST(FxpMathMode, SimplestResolvesByContext)
{
    for (int r = 0; r < FXP::ROUNDING_MODE_COUNT; ++r) {
        MathMode m(r, FXP::OVERFLOW_WRAP);
        // Simplest is the one mode the flag affects: true resolves it to zero, false to floor.
        // Every other mode must come back unchanged for both flag values.
        int towardZero = r == FXP::ROUND_SIMPLEST ? FXP::ROUND_ZERO : r;
        int otherwise = r == FXP::ROUND_SIMPLEST ? FXP::ROUND_FLOOR : r;
        EXPECT_EQ(m.effectiveRounding(true), towardZero);
        EXPECT_EQ(m.effectiveRounding(false), otherwise);
    }
}
