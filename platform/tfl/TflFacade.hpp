// Identities of the target function library's operations and constants: the ids that
// replacement, conceptual-expression and constant queries name.
#pragma once

namespace CG {
namespace TflFacade {

// Plain int-backed so that a query may carry any id, named here or not.
enum Intrinsic : int {
    // Replacement of a 1-D convolution or correlation.
    TFL_CONVCORR1D = 14,
    // The machine epsilon of a floating-point type.
    TFL_EPS = 23,
    // Replacement of a 2-D FIR filter.
    TFL_FIR2D = 26,
    // The conceptual x * 2^e.
    TFL_LDEXP = 43,
    // The constant ln 10.
    TFL_LN10 = 46,
    // Replacement of an n-D table lookup.
    TFL_LOOKUPND = 50,
    // The constant pi.
    TFL_PI = 77
};

}  // namespace TflFacade
}  // namespace CG
