// Math settings.
#include "ozt/zumath.hpp"

// Turns two plain settings into IR modes, each checked by itself: rounding 9 with overflow 1 gives
// floor with saturate.
zumath::~zumath() = default;

CG::MathModes zumath::mathModes() const
{
    int rounding = fRoundingMode >= FXP_ROUND_ZERO && fRoundingMode <= FXP_ROUND_CONVERGENT ? fRoundingMode : FXP_ROUND_FLOOR;
    int overflow = fOverflowMode >= OVERFLOW_MODE_WRAP && fOverflowMode <= OVERFLOW_MODE_PORTWRAP ? fOverflowMode : OVERFLOW_MODE_WRAP;
    return CG::MathModes(overflow, rounding);
}
