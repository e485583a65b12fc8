// Math settings of compiled fixed-point code: the rounding and overflow modes that every
// fixed-point operation and conversion of a compiled script uses unless a cast names its own.
#pragma once

#include <cstdint>

#include "qxir/MathModes.hpp"

// Made by its default constructor (also by placement in a pool) and destroyed through its
// virtual destructor. The first data member is the rounding mode, the second the overflow mode,
// numbered as CG::MathModes numbers them (rounding 0 zero, 1 nearest, 2 ceiling, 3 floor,
// 4 simplest, 5 round, 6 convergent; overflow 0 wrap, 1 saturate, 2 portable wrap). The
// defaults are those of IR nodes built without modes: floor and wrap.
class zumath {
public:
    zumath() = default;
    virtual ~zumath();

    int32_t fRoundingMode = FXP_ROUND_FLOOR;
    int32_t fOverflowMode = OVERFLOW_MODE_WRAP;

    // The settings as the modes of an IR node; a value out of range counts as the default.
    CG::MathModes mathModes() const;
};
