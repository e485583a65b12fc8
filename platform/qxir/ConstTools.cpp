// Constant values from and to host doubles.
#include "qxir/ConstTools.hpp"

#include <cmath>

#include "qxir/Type.hpp"

namespace CG {
namespace ConstTools {

__int128 minStored(const Type* aType)
{
    const FixptType* f = FixptType::cast(aType);
    if (f == nullptr || !f->isSigned()) {
        return 0;
    }
    return -(static_cast<__int128>(1) << (f->wordLength() - 1));
}

__int128 maxStored(const Type* aType)
{
    const FixptType* f = FixptType::cast(aType);
    if (f == nullptr) {
        return 0;
    }
    unsigned bits = f->isSigned() ? f->wordLength() - 1 : f->wordLength();
    if (bits >= 127) {
        // The largest value a signed 128-bit integer holds; unsigned 128-bit words keep their
        // bit pattern in the same integer.
        return static_cast<__int128>((~static_cast<unsigned __int128>(0)) >> 1);
    }
    return (static_cast<__int128>(1) << bits) - 1;
}

double scalarToDouble(const Type* aType, const ScalarValue& aValue)
{
    if (aType == nullptr) {
        return 0.0;
    }
    switch (aType->kind()) {
    case Type::FIXPT_KIND: {
        const FixptType* f = FixptType::cast(aType);
        if (f->isScaledDouble()) {
            return aValue.real;
        }
        double q = static_cast<double>(aValue.stored);
        if (!f->isSigned() && f->wordLength() == 128 && aValue.stored < 0) {
            q = static_cast<double>(static_cast<unsigned __int128>(aValue.stored));
        }
        return std::ldexp(q, f->fixedExponent()) * f->slopeAdjustmentFactor() + f->bias();
    }
    case Type::BOOL_KIND:
        return aValue.stored != 0 ? 1.0 : 0.0;
    case Type::ENUM_KIND:
        return static_cast<double>(aValue.stored);
    case Type::COMPLEX_KIND:
        return scalarToDouble(ComplexType::cast(aType)->baseType(), aValue);
    default:
        return aValue.real;
    }
}

ScalarValue scalarFromDouble(const Type* aType, double aValue)
{
    ScalarValue v;
    if (aType == nullptr) {
        return v;
    }
    switch (aType->kind()) {
    case Type::FIXPT_KIND: {
        const FixptType* f = FixptType::cast(aType);
        if (f->isScaledDouble()) {
            v.real = aValue;
            return v;
        }
        if (std::isnan(aValue)) {
            return v;
        }
        double q = std::round(std::ldexp((aValue - f->bias()) / f->slopeAdjustmentFactor(), -f->fixedExponent()));
        double lo = static_cast<double>(minStored(aType));
        double hi = static_cast<double>(maxStored(aType));
        if (q <= lo) {
            v.stored = minStored(aType);
        } else if (q >= hi) {
            v.stored = maxStored(aType);
        } else {
            v.stored = static_cast<__int128>(q);
        }
        return v;
    }
    case Type::BOOL_KIND:
        v.stored = aValue != 0.0 ? 1 : 0;
        return v;
    case Type::ENUM_KIND:
        v.stored = static_cast<__int128>(aValue);
        return v;
    case Type::SINGLE_KIND:
        v.real = static_cast<double>(static_cast<float>(aValue));
        return v;
    case Type::COMPLEX_KIND:
        return scalarFromDouble(ComplexType::cast(aType)->baseType(), aValue);
    default:
        v.real = aValue;
        return v;
    }
}

}  // namespace ConstTools
}  // namespace CG
