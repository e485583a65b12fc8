// Conversions of host numbers into constant values.
#include "qxir/ConstTools.hpp"

#include <gtest/gtest.h>

#include "qxir/CG_Ctx.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

// Each row turns a host number into a stored integer Q, where the real value is slope * 2^exponent
// * Q + bias. The same input runs under both mode sets, so only the modes explain the difference:
// -1 gives 0 or 255, and 0.375 gives 2 or 1.
TEST(ConstToolsTest, ImpreciseConversionsRoundAndOverflowByTheirModes)
{
    CG_Ctx ctx;
    CG::TypeFactory& t = ctx.types();
    CG::Type* u8 = t.integerType(8, false);
    // Steps of 0.25: 0.375 is 1.5 steps, a tie, and 100 is 400 steps, above the largest stored
    // value 127.
    CG::Type* s8En2 = t.fixptType(true, 8, 1.0, -2, 0.0);
    CG::Type* biased = t.fixptType(true, 8, 0.75, 0, 10.0);
    struct Case {
        const char* name;
        CG::Type* type;
        double value;
        CG::MathModes modes;
        __int128 stored;
    };
    const CG::MathModes wrapFloor(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    const Case cases[] = {
        {"-1 into uint8 saturates by default", u8, -1.0, CG::ConstTools::defaultMathMode, 0},
        {"-1 into uint8 wraps when asked", u8, -1.0, wrapFloor, 255},
        {"0.375 to nearest, ties away from zero", s8En2, 0.375, CG::ConstTools::defaultMathMode, 2},
        {"0.375 by floor", s8En2, 0.375, wrapFloor, 1},
        {"100 saturates at 31.75", s8En2, 100.0, CG::ConstTools::defaultMathMode, 127},
        // -1 = 0.75 Q + 10: Q = -14.67, nearest -15.
        {"-1 into a slope and bias", biased, -1.0, CG::ConstTools::defaultMathMode, -15},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CG::ConstTools::convertImprecise(c.value, c.type, c.modes).stored == c.stored) << c.name;
    }
    // The result is held as a double but is already rounded to single, so it equals 0.1f and not
    // 0.1.
    EXPECT_EQ(CG::ConstTools::convertImprecise(0.1, t.singleType(), CG::ConstTools::defaultMathMode).real,
              static_cast<double>(0.1f));
    EXPECT_EQ(CG::ConstTools::defaultMathMode, CG::MathModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_ROUND));
}

}  // namespace
