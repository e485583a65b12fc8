// Type rules of fixed-point operations: the fraction corrections that scale the products of a
// dot product and the quotient of a reciprocal into their results, the table type of the
// magnitude-and-angle conversion, and the description helpers their users apply (slope
// normalisation, the real-world value of a stored integer).
#pragma once

#include <cstdint>

#include "fxp/fxpBlockProperties.hpp"
#include "fxp/fxpDataTypeProp.hpp"

namespace FXP {

// How the products of a fixed-point dot product reach the scaling of its result.
//   kind 0  none: the operands' slopes multiply into the result's slope as they stand
//   kind 1  reserved; this library's rule never gives it
//   kind 2  a power of two: the products lie exponentShift bits below the result's binary
//           point; this library's rule never gives it (kind 3 covers such ratios exactly)
//   kind 3  a factor: the products are formed on binary points alone (slope adjustments 1),
//           and the result's stored integer is that sum times the real-world value of
//           storedValue read in the value type
struct FractionCorrection {
    int kind = 0;
    int exponentShift = 0;
    int64_t storedValue = 0;
};

class DataTypeRule {
public:
    DataTypeRule() = default;
    explicit DataTypeRule(const fxpBlockProperties& aProperties) : fProperties(aProperties) {}

    // The element type of the CORDIC angle table of a magnitude-and-angle conversion for the
    // angle's description: floating point stays as it is (scaled double becomes double); fixed
    // point gives a signed type of the angle's word length (at least 2) with all but one bit
    // for the fraction, since every entry lies in [0, pi/4]. Null on success.
    const char* GetMagAng2CmpxLutDTypeProp(const fxpDataTypeProp& aAngle, fxpDataTypeProp& aTable) const;

    // The correction of y = 1/u for the descriptions of the scalar bases of u and y. Floating-
    // point kinds and binary-point fixed point (slope adjustments 1, biases allowed) need none
    // (kind 0). A slope adjustment other than 1 on either side gives kind 3 with the factor
    // 1 / (adj(u) * adj(y)), held in an unsigned 32-bit value type of 32 significant bits; a
    // bias together with such a slope has no correction: the answer is the error text. Null on
    // success. Whether y is complex plays no part.
    static const char* getFractionCorrectionForReciprocal(bool aYIsComplex, const fxpDataTypeProp& aU,
                                                          const fxpDataTypeProp& aY, FractionCorrection& aCorrection,
                                                          fxpDataTypeProp& aValueType);

    // The correction of y = sum(conj(u1) * u2) for the descriptions of y, u1 and u2 (scalar
    // bases). Floating-point, scaled-double and boolean descriptions need none (kind 0). Fixed
    // point with slope adjustment 1 throughout needs none either; otherwise the factor
    // adj(u1) * adj(u2) / adj(y) of the slope adjustments is kind 3, held in an unsigned 32-bit
    // value type whose exponent gives it 32 significant bits. A fixed-point description with a
    // bias has no correction: the answer is the error text, and aCorrection is left at kind 0.
    // Null on success. Whether y is complex plays no part in this rule.
    static const char* dotProductFractionCorrection(bool aYIsComplex, const fxpDataTypeProp& aY,
                                                    const fxpDataTypeProp& aU1, const fxpDataTypeProp& aU2,
                                                    FractionCorrection& aCorrection, fxpDataTypeProp& aValueType);

    const fxpBlockProperties& properties() const { return fProperties; }

private:
    fxpBlockProperties fProperties;
};

}  // namespace FXP

// Fixed point and scaled double: the slope adjustment brought into [1, 2) by moving its powers
// of two into the fixed exponent, which leaves the slope itself unchanged. Other kinds stay.
void fxpSlopeNormalize(fxpDataTypeProp* aProp);
// The real-world value slope * aStored + bias of a stored integer, in double.
double fxpScGetRealWorldValue(int64_t aStored, const fxpDataTypeProp& aProp);
