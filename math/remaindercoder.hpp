// The shared base of the remainder and modulus coders: the operation type (one that holds
// both operands when the record gives none), the checks, the epsilon and near-integer test of
// the floating-point bodies, and the exact remainder of integer and fixed-point operands.
#pragma once

#include <string>

#include "math/scalarmathcoder.hpp"

namespace CG {
class TypeFactory;
}

namespace ALG {

class RemainderCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    // The record's operation type; else, for binary-point fixed-point and integer operands, a
    // type that holds both (the dividend is never narrowed to the divisor's type); else the
    // floating-point type of y, u1 and u2.
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 2;
        aOutputs = 1;
        return true;
    }
    // Real scalars (element by element for matrices), a real operation type, and room for the
    // exact quotient of an integer or fixed-point one.
    bool checkCall() override;

    // A binary-point fixed-point or integer type that holds every value of both types (their
    // scalar bases); null when either is not such a type or no type of 128 bits holds them.
    static CG::Type* typeHoldingBoth(CG::TypeFactory& aTypes, CG::Type* aType1, CG::Type* aType2);
    // Numeric, neither boolean nor complex.
    static bool isRealNumber(const CG::Type* aType);

protected:
    // The target's epsilon of aType, else 2^-23 for single and 2^-52 for other types.
    CG::Expr* epsilonE(CG::Type* aType);
    // |q - round(q)| <= eps * |q| for the quotient local q of type aType; null when a call is
    // missing (reported with the texts given).
    CG::Expr* nearIntegerE(CG::Var* aQuotient, CG::Type* aType, const char* aRoundText, const char* aDifferenceText,
                           const char* aAbsText);
    // u1 - q * u2 in the signed operation type aType, where q is the integer quotient u1 / u2
    // rounded with aRounding (zero: remainder, floor: modulus) whatever the call's modes. q has
    // one bit more than aType's stored integers, so no quotient overflows (INT_MIN / -1 gives
    // 0) and no fraction of the quotient enters the result.
    CG::Expr* signedRemainderE(CG::Expr* aU1, CG::Expr* aU2, int aRounding, const CG::MathModes* aProductModes);
    // The result is stored in y's type.
    CG::SeseStmt* assignY(CG::Var* aY, CG::Expr* aValue);
    // isfinite(aValue), built with the array form and input type aType.
    CG::Expr* isFiniteE(CG::Expr* aValue, CG::Type* aType);
    CG::Expr* zeroOf(CG::Var* aVar);
    // The floating body without its guards: q = u1 / u2 in a local of aType; an integral
    // divisor gives u1 - r(q) u2, another one (q - r(q)) u2 or 0 for a quotient within eps of an
    // integer, r rounding with aRoundQuotient (fix: remainder, floor: modulus). Null when a call
    // cannot be built (reported as aMissingText).
    CG::Region* floatQuotientBodyR(CG::Var* aU1, CG::Var* aU2, CG::Var* aY, CG::Type* aType,
                                   CG::Intrinsic aRoundQuotient, const char* aMissingText);
};

}  // namespace ALG
