// Type rules of the fixed-point library that the reciprocal and reciprocal-square-root bodies
// apply: the normalisation of an input into [0, 1), the types of a reciprocal as a quotient of
// stored integers, and the quantisation of a real-world double into a type and back.
#pragma once

#include <cstdint>

#include "fxp/fxpBlockProperties.hpp"
#include "fxp/fxpDataTypeProp.hpp"

namespace FXP_FLAGS {
// How the stored integer of an input reaches its normalised type:
//   0 read with the other signedness; 1 shifted left by one first; 2 cast into an unsigned
//   128-bit type first; 3 as 0; 4 a value cast; UNDEFINED: no normalisation.
enum NormBranch : int { BRANCH_0 = 0, BRANCH_1 = 1, BRANCH_2 = 2, BRANCH_3 = 3, BRANCH_4 = 4, UNDEFINED = -1 };
}  // namespace FXP_FLAGS

// The normalised type of an input u for a square-root iteration: an unsigned type of u's word
// length, so that the stored integer of a positive u read in it is a value x in [0, 1) with
// u = x * 4^aShift. This rule takes signed binary-point fixed point (the sign bit of a positive
// u is 0) and gives branch 0; the exponent of the normalised type is -WL, or -WL+1 when the
// difference to u's exponent would be odd (a type of range [0, 2), so that it holds every x of
// [0.25, 1) that shifts of two bits bring a small x into). Anything else gives branch UNDEFINED and the error
// text. aNormalized is pre-set by the caller; its signedness, word length and scaling are
// replaced. Null on success.
const char* fxpNormalizationAssignment(const fxpBlockProperties& aProperties, const fxpDataTypeProp& aInput,
                                       fxpDataTypeProp* aNormalized, int* aShift, FXP_FLAGS::NormBranch* aBranch);

// y = 1/u without biases: aTb is y's type and aTa u's type with the bias removed, the word length
// grown (at most 128) so that every real-world value of the biased type is a value of the
// unbiased one at the same slope (rounded to the slope where the bias is not a multiple of it).
// Null on success.
const char* fxpReciprocalTypesRemoveBias(const fxpBlockProperties& aProperties, const fxpDataTypeProp& aY,
                                         const fxpDataTypeProp& aU, fxpDataTypeProp* aTb, fxpDataTypeProp* aTa);

// y = 1/u on stored integers, for unbiased binary-point types Tb (of y) and Ta (of u): the
// quotient q / Qa of the numerator q = 2^(-Ea-Eb) in aTn (unsigned, one bit, exponent -Ea-Eb)
// and the stored integer Qa read in aTd (the integer of Ta's sign and word length) is y's stored
// integer, quantised in aTq (the integer of Tb's sign and word length). Null on success.
const char* fxpReciprocalTypesRemoveSlope(const fxpBlockProperties& aProperties, const fxpDataTypeProp& aTb,
                                          const fxpDataTypeProp& aTa, fxpDataTypeProp* aTq, fxpDataTypeProp* aTd,
                                          fxpDataTypeProp* aTn, double* aNumerator);

// The stored integer of aValue in aProp: rounded to nearest when aRoundNearest is 1 (else
// floor), saturated when aWrap is 0 (else wrapped). Fixed point of at most 64 bits.
int64_t fhpConvertRwvDbl2Fat(const fxpBlockProperties& aProperties, double aValue, const fxpDataTypeProp& aProp,
                             int aRoundNearest, int aWrap);
// The real-world value of a stored integer of aProp, rounded to double.
double fhpConvertFat2RwvDbl(int64_t aStored, const fxpDataTypeProp& aProp);

// Whether an n-D lookup needs only the breakpoint index of each dimension, no fraction: true for
// interpolation "use above" (2) and "nearest" (3), whose choice lies in the index; flat and linear
// interpolation read the fraction, whatever the extrapolation.
bool fxpDetermineLookupndIndexOnly(int aInterpMethod, int aExtrapMethod);

// Whether converting a value of aFrom into aTo, rounded by aRounding (a rounding mode of
// FXP::MathMode numbering: 0 zero, 1 nearest, 2 ceiling, 3 floor, 4 simplest as floor, 5 round,
// 6 convergent), may leave aTo's range: a floating-point aTo never overflows; a floating-point
// aFrom into a fixed-point aTo may; otherwise the rounded extremes of aFrom are compared with
// aTo's. aSaturate (the conversion saturates) does not change the answer.
bool fxpRadixCastMayOverflow(const fxpDataTypeProp& aTo, const fxpDataTypeProp& aFrom, int aRounding, bool aSaturate);
