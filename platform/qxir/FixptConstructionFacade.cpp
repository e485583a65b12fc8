// Fixed-point builders.
#include "qxir/FixptConstructionFacade.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

FixptConstructionFacade::FixptConstructionFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope,
                                                 const char* aPrefix, CG_Prop* aNameMap, const MathModes* aModes)
    : CoreConstructionFacade(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aModes)
{
}

FixptConstructionFacade::~FixptConstructionFacade() = default;

Expr* FixptConstructionFacade::fxpReInterpretE(Expr* aExpr, Type* aType)
{
    return nodeFactory().opExpr(OP_REINTERPRET, aType, getMathModes(), {aExpr});
}

Expr* FixptConstructionFacade::fxpReInterpretWithContainerChangeE(Expr* aExpr, Type* aType, const MathModes* aModes)
{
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
    return intT(static_cast<unsigned>(context()->target().largestIntBits), false);
}

void FixptConstructionFacade::initializeFixptBlockProperties(fxpBlockProperties& aProperties, const char* aName) const
{
    aProperties = fxpBlockProperties();
    aProperties.name = aName ? aName : "";
    aProperties.prodHardware.bitsPerInt = current_BitsPerInt();
    aProperties.prodHardware.bitsPerLong = context()->target().largestIntBits;
    aProperties.prodHardware.intDivRoundingMode = current_SignedDivRounding();
}

}  // namespace CG
