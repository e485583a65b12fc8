// Overflow and rounding modes with two break-on switches; every expression carries a set.
#pragma once

// Overflow modes.
enum : int { OVERFLOW_MODE_WRAP = 0, OVERFLOW_MODE_SATURATE = 1, OVERFLOW_MODE_PORTWRAP = 2 };

// Rounding modes: toward zero, nearest (ties toward +infinity), ceiling, floor, simplest,
// round (ties away from zero), convergent (ties to even).
enum : int {
    FXP_ROUND_ZERO = 0,
    FXP_ROUND_NEAREST = 1,
    FXP_ROUND_CEIL = 2,
    FXP_ROUND_FLOOR = 3,
    FXP_ROUND_SIMPLEST = 4,
    FXP_ROUND_ROUND = 5,
    FXP_ROUND_CONVERGENT = 6
};

namespace CG {

class MathModes {
public:
    // Defaults: wrap and floor, no break-on switches.
    constexpr MathModes() = default;
    constexpr MathModes(int aOverflowMode, int aRoundingMode, bool aBreakOnOverflow = false,
                        bool aBreakOnDivByZero = false)
        : fOverflowMode(aOverflowMode),
          fRoundingMode(aRoundingMode),
          fBreakOnOverflow(aBreakOnOverflow),
          fBreakOnDivByZero(aBreakOnDivByZero)
    {
    }

    int getOverflowMode() const { return fOverflowMode; }
    void setOverflowMode(int aMode) { fOverflowMode = aMode; }
    int getRoundingMode() const { return fRoundingMode; }
    void setRoundingMode(int aMode) { fRoundingMode = aMode; }
    bool getBreakOnOverflow() const { return fBreakOnOverflow; }
    void setBreakOnOverflow(bool aOn) { fBreakOnOverflow = aOn; }
    bool getBreakOnDivByZero() const { return fBreakOnDivByZero; }
    void setBreakOnDivByZero(bool aOn) { fBreakOnDivByZero = aOn; }

    bool operator==(const MathModes& aOther) const
    {
        return fOverflowMode == aOther.fOverflowMode && fRoundingMode == aOther.fRoundingMode &&
               fBreakOnOverflow == aOther.fBreakOnOverflow && fBreakOnDivByZero == aOther.fBreakOnDivByZero;
    }
    bool operator!=(const MathModes& aOther) const { return !(*this == aOther); }

private:
    int fOverflowMode = OVERFLOW_MODE_WRAP;
    int fRoundingMode = FXP_ROUND_FLOOR;
    bool fBreakOnOverflow = false;
    bool fBreakOnDivByZero = false;
};

}  // namespace CG
