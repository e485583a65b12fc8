// Type rules of fixed-point operations that a block applies: the table type of the magnitude-
// and-angle conversion and the fraction correction of a reciprocal.
#pragma once

#include <cstdint>

#include "fxp/fxpBlockProperties.hpp"
#include "fxp/fxpDataTypeProp.hpp"

namespace FXP {

// How the stored integers of a result reach its scaling.
//   kind 0  none
//   kind 3  a factor: the result is computed on binary points alone (slope adjustments 1) and
//           then multiplied by the real-world value of storedValue read in valueType
// Kinds 1 and 2 are reserved; these rules never give them.
struct FractionCorrection {
    int kind = 0;
    int exponentShift = 0;
    int64_t storedValue = 0;
    fxpDataTypeProp valueType;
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
    // 1 / (adj(u) * adj(y)) in an unsigned 32-bit value type of 32 significant bits; a bias
    // together with such a slope has no correction: the answer is the error text. Null on
    // success. Whether y is complex plays no part.
    static const char* getFractionCorrectionForReciprocal(bool aYIsComplex, const fxpDataTypeProp& aU,
                                                          const fxpDataTypeProp& aY, FractionCorrection& aCorrection);

    const fxpBlockProperties& properties() const { return fProperties; }

private:
    fxpBlockProperties fProperties;
};

}  // namespace FXP
