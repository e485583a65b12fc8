// Validation and names of rounding and overflow modes.
#include "fxp/MathMode.hpp"

#include "fxp/Errors.hpp"

namespace FXP {

// Both mode numbers are checked on construction and have no setters, so toString finds a real name
// for each. The static name functions take raw integers instead and answer "invalid" rather than
// throw, which makes them usable on unchecked numbers.
MathMode::MathMode(int aRounding, int aOverflow) : fRounding(aRounding), fOverflow(aOverflow)
{
    if (aRounding < 0 || aRounding >= ROUNDING_MODE_COUNT) {
        throw InvalidMathMode("rounding mode " + std::to_string(aRounding) + " is not in 0..6");
    }
    if (aOverflow < 0 || aOverflow >= OVERFLOW_MODE_COUNT) {
        throw InvalidMathMode("overflow mode " + std::to_string(aOverflow) + " is not in 0..2");
    }
}

const char* MathMode::roundingName(int aRounding)
{
    // Entries stand in the order of the RoundingMode numbers, so index 3 must stay "floor";
    // renumbering a mode means moving its name too.
    static const char* const names[ROUNDING_MODE_COUNT] = {"zero",     "nearest", "ceiling",   "floor",
                                                           "simplest", "round",   "convergent"};
    return aRounding >= 0 && aRounding < ROUNDING_MODE_COUNT ? names[aRounding] : "invalid";
}

const char* MathMode::overflowName(int aOverflow)
{
    static const char* const names[OVERFLOW_MODE_COUNT] = {"wrap", "saturate", "portable wrap"};
    return aOverflow >= 0 && aOverflow < OVERFLOW_MODE_COUNT ? names[aOverflow] : "invalid";
}

std::string MathMode::toString() const
{
    return std::string(roundingName(fRounding)) + "/" + overflowName(fOverflow);
}

}  // namespace FXP
