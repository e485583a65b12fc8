// Type rules of the fixed-point library for comparisons and differences of two numeric types:
// the type a prelookup forms u - bp in, the type two values are compared in, the promotion to
// the deployment integer, and whether a type's values are all singles.
#pragma once

#include "fxp/fxpBlockProperties.hpp"
#include "fxp/fxpDataTypeProp.hpp"

// The type that holds a - b exactly for every pair of values of aA and aB (biases ignored):
// double when either is double, single when either is single, else signed fixed point with the
// finer exponent of the two (the slope adjustment factor of both when they agree, else 1) and
// enough bits for the range of the difference, at most 128.
fxpDataTypeProp fxpCalculatePrelookupSubtractionType(const fxpBlockProperties& aProperties, const fxpDataTypeProp& aA,
                                                     const fxpDataTypeProp& aB);

// Options of fxpSelectRelopDataType: the maximum precision keeps every value of both types.
struct fxpRelopDataTypeOptions {
    bool maxPrecision = true;
};
fxpRelopDataTypeOptions getMaxPrecisionDataTypeOptions();

// The type in which values of aA and aB compare exactly: double or single when either is; else
// fixed point with the finer exponent, signed when either is, and the word length that holds
// both ranges (at most 128).
fxpDataTypeProp fxpSelectRelopDataType(const fxpBlockProperties& aProperties, const fxpDataTypeProp& aA,
                                       const fxpDataTypeProp& aB, const fxpRelopDataTypeOptions& aOptions);

// Fixed point narrower than the target's int is widened to the int's word length (the
// promotion of C arithmetic); other types are unchanged.
fxpDataTypeProp fxpPromoteToDeploymentInt(const fxpBlockProperties& aProperties, const fxpDataTypeProp& aProp);
// The same, and a wider fixed-point type gets the word length of its C container.
fxpDataTypeProp fxpPromoteToDeploymentIntOrBiggerWL(const fxpBlockProperties& aProperties,
                                                    const fxpDataTypeProp& aProp);

// Every value of the type is a single: single itself, and fixed point whose stored integers
// have at most 24 significant bits and whose scaling is a power of two within single's range.
bool fxpDataTypeFitsInFloatSingle(const fxpDataTypeProp& aProp);
