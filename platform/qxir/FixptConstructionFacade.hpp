// Fixed-point construction: reinterpretations of stored integers, types from descriptions, and
// the facade made with a utility scope, name prefix, name map and math modes.
#pragma once

#include <string>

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

    // A range annotation of design verification: aExpr holds a value from aLow to aHigh. The
    // IR has no node for it; the value is aExpr itself.
    Expr* designRangeCheckE(Expr* aExpr, double aLow, double aHigh, bool aInclusive);

    // The type of a description (kinds 0 to 4); null for an invalid description.
    Type* fxpDtProp2T(const fxpDataTypeProp& aProp) const;
    // The container of the type of a description (see TypeFactory::containerType).
    using SimpleConstructionFacade::containerT;
    Type* containerT(const fxpDataTypeProp& aProp) const;

    // A name fragment of a description for utility-function names. Double "d", single "f",
    // boolean "b"; fixed point: "s" or "u" when aWithSign, the word length when
    // aWithWordLength, and the scaling when aWithScaling: "E%d" or "En%d" of a non-zero
    // exponent, "S" and the slope adjustment factor when it is not 1, "B" or "Bn" and the bias
    // when it is not 0 (numbers with "p" for the decimal point, at most six decimals); a scaled
    // double is "x" followed by the fixed-point text. With all three flags distinct
    // descriptions get distinct texts; a text never starts with a digit or with "E", "S", "B",
    // so fragments that follow one another stay apart. Without aWithScaling only the stored
    // integer's shape is named: types that differ only in scaling share the text.
    static std::string typeName(const fxpDataTypeProp& aProp, bool aWithWordLength, bool aWithScaling,
                                bool aWithSign);
    // The largest unsigned integer type of the target.
    Type* current_uLargestIntT() const;
    // Block properties named aName for the facade's target (int width, division rounding).
    void initializeFixptBlockProperties(fxpBlockProperties& aProperties, const char* aName) const;
};

// The full name of a description, slope adjustment factor always written: typeName with every
// part and "S" followed by the factor also when it is 1 ("s16En4S1", "u8S0p75B2", "xs16S1").
// Double and single are "d" and "f".
std::string cg_type_fixed_point_name_from_props(const fxpDataTypeProp& aProp);

}  // namespace CG
