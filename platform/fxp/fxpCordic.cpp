// CORDIC constants.
#include "fxp/fxpCordic.hpp"

#include <cmath>

// Both loops get their powers of two from ldexp; the caller must provide room for aN table
// entries.
void fxp_cordic_getDblLutData(int aN, double* aTable)
{
    for (int i = 0; i < aN; ++i) {
        aTable[i] = std::atan(std::ldexp(1.0, -i));
    }
}

double fxp_cordic_getDblKFactor(int aN)
{
    double k = 1.0;
    for (int i = 0; i < aN; ++i) {
        k /= std::sqrt(1.0 + std::ldexp(1.0, -2 * i));
    }
    return k;
}
