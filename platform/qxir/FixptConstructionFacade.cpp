// Fixed-point builders.
#include "qxir/FixptConstructionFacade.hpp"

#include <cstdio>
#include <cstring>

#include "qxir/CG_Ctx.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

namespace {

// A positive number with at most six decimals, "p" for the decimal point, no trailing zeros.
std::string numberText(double aValue)
{
    // The fixed six decimals guarantee a decimal point in ordinary output, which the trimming
    // below depends on.
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", aValue);
    std::string s(text);
    size_t point = s.find('.');
    if (point != std::string::npos) {
        // The search from the end stops at the point if all decimals are zero, so zeros of the
        // integer part survive: 10.000000 becomes 10, while 0.750000 is cut to 0.75 and then
        // written 0p75.
        size_t last = s.find_last_not_of('0');
        s.erase(last == point ? point : last + 1);
        if (last != point) {
            s[point] = 'p';
        }
    }
    return s;
}

std::string fixptText(const fxpDataTypeProp& aProp, bool aWithWordLength, bool aWithScaling, bool aWithSign,
                      bool aAlwaysSlope)
{
    std::string s = aProp.isScaledDouble() ? "x" : "";
    if (aWithSign) {
        s += aProp.isSigned ? "s" : "u";
    }
    if (aWithWordLength) {
        s += std::to_string(aProp.wordLength);
    }
    // A signed 16-bit type with exponent -4, slope factor 1 and no bias gives s16En4, or s16En4S1
    // when aAlwaysSlope is set.
    if (aWithScaling) {
        int e = aProp.fixedExponent;
        if (e > 0) {
            s += "E" + std::to_string(e);
        } else if (e < 0) {
            // The minus sign is spelled n and the magnitude follows, which keeps the text usable
            // inside an identifier.
            s += "En" + std::to_string(-e);
        }
        if (aAlwaysSlope || aProp.slopeAdjustmentFactor != 1.0) {
            s += "S" + numberText(aProp.slopeAdjustmentFactor);
        }
        if (aProp.bias > 0) {
            s += "B" + numberText(aProp.bias);
        } else if (aProp.bias < 0) {
            // numberText expects a positive number, hence the negation: a bias of -2 gives Bn2.
            s += "Bn" + numberText(-aProp.bias);
        }
    }
    return s;
}

std::string floatingText(const fxpDataTypeProp& aProp)
{
    // Kinds other than these three yield an empty text.
    switch (aProp.kind) {
    case FXP_KIND_DOUBLE: return "d";
    case FXP_KIND_SINGLE: return "f";
    case FXP_KIND_BOOLEAN: return "b";
    default: return "";
    }
}

}  // namespace

std::string FixptConstructionFacade::typeName(const fxpDataTypeProp& aProp, bool aWithWordLength, bool aWithScaling,
                                              bool aWithSign)
{
    // The slope factor is left out when it is 1; cg_type_fixed_point_name_from_props passes true
    // for the same argument and so writes S1.
    return aProp.isFixptOrScaledDouble() ? fixptText(aProp, aWithWordLength, aWithScaling, aWithSign, false)
                                         : floatingText(aProp);
}

std::string cg_type_fixed_point_name_from_props(const fxpDataTypeProp& aProp)
{
    return aProp.isFixptOrScaledDouble() ? fixptText(aProp, true, true, true, true) : floatingText(aProp);
}

Type* FixptConstructionFacade::containerT(const fxpDataTypeProp& aProp) const
{
    return containerT(fxpDtProp2T(aProp));
}

FixptConstructionFacade::FixptConstructionFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope,
                                                 const char* aPrefix, CG_Prop* aNameMap, const MathModes* aModes)
    : CoreConstructionFacade(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aModes)
{
}

FixptConstructionFacade::~FixptConstructionFacade() = default;

Expr* FixptConstructionFacade::fxpReInterpretE(Expr* aExpr, Type* aType)
{
    // There is no modes parameter here, so the facade's own modes go on the node; the two variants
    // below let the caller supply others.
    return nodeFactory().opExpr(OP_REINTERPRET, aType, getMathModes(), {aExpr});
}

Expr* FixptConstructionFacade::fxpReInterpretWithContainerChangeE(Expr* aExpr, Type* aType, const MathModes* aModes)
{
    // The target type alone carries the new word length; the node records the request and no
    // extension or truncation is computed here.
    return nodeFactory().opExpr(OP_REINTERPRET_CONTAINER, aType, modesOr(aModes), {aExpr});
}

Expr* FixptConstructionFacade::fxpReInterpretWithSignChangeE(Expr* aExpr, const MathModes* aModes, Type* aType)
{
    return nodeFactory().opExpr(OP_REINTERPRET_SIGN, aType, modesOr(aModes), {aExpr});
}

Expr* FixptConstructionFacade::unaryE(OP aOp, Expr* aExpr, Type* aType)
{
    return nodeFactory().opExpr(aOp, aType, getMathModes(), {aExpr});
}

Type* FixptConstructionFacade::fxpDtProp2T(const fxpDataTypeProp& aProp) const { return typeFactory().numericType(aProp); }

Type* FixptConstructionFacade::current_uLargestIntT() const
{
    // The width comes from the target description at each call, and false asks for the unsigned
    // type.
    return intT(static_cast<unsigned>(context()->target().largestIntBits), false);
}

void FixptConstructionFacade::initializeFixptBlockProperties(fxpBlockProperties& aProperties, const char* aName) const
{
    // Everything is reset first, so a structure that is reused keeps no settings from its earlier
    // block.
    aProperties = fxpBlockProperties();
    // A null name is stored as an empty one.
    aProperties.name = aName ? aName : "";
    aProperties.prodHardware.bitsPerInt = current_BitsPerInt();
    aProperties.prodHardware.bitsPerLong = context()->target().largestIntBits;
    aProperties.prodHardware.intDivRoundingMode = current_SignedDivRounding();
}

Expr* FixptConstructionFacade::designRangeCheckE(Expr* aExpr, double /*aLow*/, double /*aHigh*/, bool /*aInclusive*/)
{
    // The bounds are dropped and the same node comes back, so a caller can use the result in place
    // of aExpr without a new parent in between.
    return aExpr;
}

}  // namespace CG
