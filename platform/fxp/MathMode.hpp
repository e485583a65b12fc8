// Rounding and overflow modes applied when a result is quantised into a fixed-point type.
#pragma once

#include <string>

namespace FXP {

// Rounding modes, numbered as the IR stores them.
//   ROUND_ZERO        toward zero
//   ROUND_NEAREST     to nearest, ties toward +infinity
//   ROUND_CEILING     toward +infinity
//   ROUND_FLOOR       toward -infinity
//   ROUND_SIMPLEST    floor when quantising a fixed-point result (conversions from fixed-point,
//                     scaled-double or boolean sources, add, sub, mul, neg), but toward zero for
//                     a division result and for a conversion from a double or single source
//   ROUND_ROUND       to nearest, ties away from zero
//   ROUND_CONVERGENT  to nearest, ties to even
enum RoundingMode : int {
    ROUND_ZERO = 0,
    ROUND_NEAREST = 1,
    ROUND_CEILING = 2,
    ROUND_FLOOR = 3,
    ROUND_SIMPLEST = 4,
    ROUND_ROUND = 5,
    ROUND_CONVERGENT = 6
};

// Overflow modes. Wrap keeps the stored integer modulo 2^wordLength; saturate clamps it to the
// type's range; portable wrap behaves exactly as wrap.
enum OverflowMode : int { OVERFLOW_WRAP = 0, OVERFLOW_SATURATE = 1, OVERFLOW_PORTABLE_WRAP = 2 };

constexpr int ROUNDING_MODE_COUNT = 7;
constexpr int OVERFLOW_MODE_COUNT = 3;

class MathMode {
public:
    // Floor and wrap.
    constexpr MathMode() = default;
    // Throws InvalidMathMode unless 0 <= aRounding <= 6 and 0 <= aOverflow <= 2.
    MathMode(int aRounding, int aOverflow);

    static MathMode floorWrap() { return MathMode(ROUND_FLOOR, OVERFLOW_WRAP); }
    static MathMode nearSaturate() { return MathMode(ROUND_NEAREST, OVERFLOW_SATURATE); }
    static MathMode zeroWrap() { return MathMode(ROUND_ZERO, OVERFLOW_WRAP); }

    int rounding() const { return fRounding; }
    int overflow() const { return fOverflow; }
    bool saturates() const { return fOverflow == OVERFLOW_SATURATE; }

    // The rounding actually applied: ROUND_SIMPLEST resolves to ROUND_ZERO for division results
    // and floating-point sources (aTowardZeroForSimplest) and to ROUND_FLOOR otherwise.
    int effectiveRounding(bool aTowardZeroForSimplest) const
    {
        if (fRounding != ROUND_SIMPLEST) {
            return fRounding;
        }
        return aTowardZeroForSimplest ? ROUND_ZERO : ROUND_FLOOR;
    }

    bool operator==(const MathMode& aOther) const
    {
        return fRounding == aOther.fRounding && fOverflow == aOther.fOverflow;
    }
    bool operator!=(const MathMode& aOther) const { return !(*this == aOther); }

    // For example "floor/wrap".
    std::string toString() const;

    static const char* roundingName(int aRounding);
    static const char* overflowName(int aOverflow);

private:
    int fRounding = ROUND_FLOOR;
    int fOverflow = OVERFLOW_WRAP;
};

}  // namespace FXP
