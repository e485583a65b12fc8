// Shortest round-trip decimal text.
#include "qxir/NumberText.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace CG {

std::string shortestDecimal(double aValue)
{
    if (std::isnan(aValue)) {
        return "NaN";
    }
    if (std::isinf(aValue)) {
        return aValue > 0 ? "Inf" : "-Inf";
    }
    char text[64];
    int precision = 1;
    // Seventeen significant digits identify every finite double, so the loop breaks by then at the
    // latest.
    for (; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, aValue);
        if (std::strtod(text, nullptr) == aValue) {
            break;
        }
    }
    double magnitude = std::fabs(aValue);
    if (magnitude >= 1.0 && magnitude < 1e15) {
        int wholeDigits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
        // For 10, one digit already round-trips but prints as "1e+01"; a precision equal to the
        // two whole digits makes %g write "10".
        if (wholeDigits > precision) {
            std::snprintf(text, sizeof text, "%.*g", wholeDigits, aValue);
        }
    }
    return text;
}

}  // namespace CG
