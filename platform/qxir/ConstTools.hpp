// Conversions between host numbers and the values of numeric constants.
#pragma once

#include <cstdint>

#include "qxir/MathModes.hpp"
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

// The modes of conversions that need not be exact: to nearest (ties away from zero), saturating,
// as numeric constants are made.
extern const MathModes defaultMathMode;
// aValue quantised into the numeric type aType (complex: its base) with the rounding and
// overflow of aModes; NaN and infinities as scalarFromDouble takes them.
ScalarValue convertImprecise(double aValue, const Type* aType, const MathModes& aModes);

}  // namespace ConstTools

// The value of a numeric constant as a 16-bit integer: its real part truncated toward zero and
// saturated to -32768..32767; 0 for NaN and for any other constant.
int16_t cg_const_sint16_value(const Const* aConst);

// The constant value a variable is known to hold (Var::constValue); null when it has none.
Const* constFromVarInfoValue(const Var* aVar);

}  // namespace CG
