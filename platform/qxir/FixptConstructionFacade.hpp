// Fixed-point construction: reinterpretations of stored integers, types from descriptions, and
// the facade made with a utility scope, name prefix, name map and math modes.
#pragma once

#include "fxp/fxpBlockProperties.hpp"
#include "qxir/CoreConstructionFacade.hpp"

namespace CG {

class FixptConstructionFacade : public CoreConstructionFacade {
public:
    FixptConstructionFacade(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope = nullptr,
                            const char* aPrefix = nullptr, CG_Prop* aNameMap = nullptr, const MathModes* aModes = nullptr);
    ~FixptConstructionFacade() override;

    // The same stored integer read in another type of the same word length.
    Expr* fxpReInterpretE(Expr* aExpr, Type* aType);
    // The same stored integer sign- or zero-extended (by the source's signedness) or truncated
    // to the word length of aType.
    Expr* fxpReInterpretWithContainerChangeE(Expr* aExpr, Type* aType, const MathModes* aModes = nullptr);
    // The stored bits read with the other signedness (same word length).
    Expr* fxpReInterpretWithSignChangeE(Expr* aExpr, const MathModes* aModes, Type* aType);
    // An operation of one operand with the result type as given (OP_RETYPE: another type
    // without arithmetic).
    Expr* unaryE(OP aOp, Expr* aExpr, Type* aType);

    // The type of a description (kinds 0 to 4); null for an invalid description.
    Type* fxpDtProp2T(const fxpDataTypeProp& aProp) const;
    // The largest unsigned integer type of the target.
    Type* current_uLargestIntT() const;
    // Block properties named aName for the facade's target (int width, division rounding).
    void initializeFixptBlockProperties(fxpBlockProperties& aProperties, const char* aName) const;
};

}  // namespace CG
