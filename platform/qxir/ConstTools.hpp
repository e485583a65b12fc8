// Conversions between host numbers and the values of numeric constants.
#pragma once

#include "qxir/Symbol.hpp"

namespace CG {

class Type;

namespace ConstTools {

// The real-world value of a scalar of a numeric type as a double.
double scalarToDouble(const Type* aType, const ScalarValue& aValue);
// A host double quantised into a numeric type: fixed point rounds to nearest (ties away from
// zero) and saturates; NaN gives 0; boolean is "not zero"; double and single are converted.
ScalarValue scalarFromDouble(const Type* aType, double aValue);
// The smallest and largest stored integers of a fixed-point type.
__int128 minStored(const Type* aType);
__int128 maxStored(const Type* aType);

}  // namespace ConstTools
}  // namespace CG
