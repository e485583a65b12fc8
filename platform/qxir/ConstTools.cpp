// Constant values from and to host doubles, exactly through the fixed-point library.
#include "qxir/ConstTools.hpp"

#include <cmath>

#include "fxp/DataValue.hpp"
#include "qxir/Type.hpp"

namespace CG {
namespace ConstTools {

namespace {

// The scalar numeric type at the core of a complex or enumeration type.
const NumericType* numericOf(const Type* aType)
{
    if (const ComplexType* c = ComplexType::cast(aType)) {
        return c->baseType();
    }
    return NumericType::cast(aType);
}

FXP::DataValue dataValueOf(const NumericType* aType, const ScalarValue& aValue)
{
    FXP::DataType t(aType->getDtprop());
    if (t.hasStoredInteger()) {
        return FXP::DataValue::fromBits(t, static_cast<FXP::UInt128>(aValue.stored));
    }
    if (t.isSingle()) {
        return FXP::DataValue::fromFloat(t, static_cast<float>(aValue.real), FXP::MathMode());
    }
    return FXP::DataValue::fromDouble(t, aValue.real, FXP::MathMode());
}

}  // namespace

__int128 minStored(const Type* aType)
{
    const FixptType* f = FixptType::cast(aType);
    return f ? static_cast<__int128>(FXP::DataType(f->getDtprop()).minStoredBits()) : 0;
}

__int128 maxStored(const Type* aType)
{
    const FixptType* f = FixptType::cast(aType);
    return f ? static_cast<__int128>(FXP::DataType(f->getDtprop()).maxStoredBits()) : 0;
}

double scalarToDouble(const Type* aType, const ScalarValue& aValue)
{
    if (EnumType::isa(aType)) {
        return static_cast<double>(aValue.stored);
    }
    const NumericType* n = numericOf(aType);
    return n ? dataValueOf(n, aValue).toDouble() : aValue.real;
}

ScalarValue scalarFromDouble(const Type* aType, double aValue)
{
    return convertImprecise(aValue, aType, defaultMathMode);
}

const MathModes defaultMathMode(OVERFLOW_MODE_SATURATE, FXP_ROUND_ROUND);

ScalarValue convertImprecise(double aValue, const Type* aType, const MathModes& aModes)
{
    ScalarValue v;
    if (EnumType::isa(aType)) {
        v.stored = static_cast<__int128>(aValue);
        return v;
    }
    const NumericType* n = numericOf(aType);
    if (n == nullptr) {
        v.real = aValue;
        return v;
    }
    FXP::DataType t(n->getDtprop());
    FXP::DataValue d = FXP::DataValue::fromDouble(t, aValue,
                                                  FXP::MathMode(aModes.getRoundingMode(), aModes.getOverflowMode()));
    if (t.hasStoredInteger()) {
        v.stored = static_cast<__int128>(d.stored().bits());
    } else if (t.isSingle()) {
        v.real = static_cast<double>(d.floatValue());
    } else {
        v.real = d.doubleValue();
    }
    return v;
}

}  // namespace ConstTools

int16_t cg_const_sint16_value(const Const* aConst)
{
    const NumericConst* n = NumericConst::cast(const_cast<Const*>(aConst));
    long long v = n ? n->integerValue() : 0;
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
}

}  // namespace CG
