// The dot-product coder: y = conj(u1)' * u2 of two vectors. Floating point: one matrix product
// of the conjugated first operand as a row with the second as a column. Fixed point and
// integers: the fixed-point library's fraction correction scales the products; a complex
// result is accumulated element by element.
#pragma once

#include "fxp/DataTypeRule.hpp"
#include "math/scalarmathcoder.hpp"

namespace ALG {

class DotProductCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 2;
        aOutputs = 1;
        return true;
    }
    // Two vectors of one length or two scalars, numbers, a scalar result, and a fraction
    // correction the fixed-point library gives.
    bool checkCall() override;

private:
    bool usesFixptTreatment(CG::Type* aU1, CG::Type* aU2, CG::Type* aY) const;
    // The correction and, for kind 3, the operation type; the library's error text otherwise.
    const char* computeCorrection(CG::Type* aU1, CG::Type* aU2, CG::Type* aY);
    CG::Region* buildRealBodyR(CG::Var* aU1, CG::Var* aU2, CG::Var* aY);
    CG::Region* buildComplexBodyR(CG::Var* aU1, CG::Var* aU2, CG::Var* aY);
    // A type's scalar base with slope adjustment 1 and bias 0; in a matrix, its element's.
    CG::Type* strippedT(CG::Type* aType);
    // aExpr reinterpreted as aType when the types differ.
    CG::Expr* viewedAs(CG::Expr* aExpr, CG::Type* aType);
    // conj(a) * b of scalars from their parts, every product, sum and difference in aReal.
    CG::Expr* conjmul(CG::Expr* aA, CG::Expr* aB, CG::Type* aReal);
    // With the correction: r in the operation type, cast to Y0 with wrap, read as y's type.
    CG::Expr* finishE(CG::Expr* aR, CG::Type* aYType);
    // Y0 (y's scalar base without slope and bias), with the correction fGuardBits finer.
    CG::Type* productT(CG::Type* aYType);

    FXP::FractionCorrection fFractionCorrection;
    fxpDataTypeProp fCorrectionValueType = fxpDataTypeProp();
    CG::Type* fOperationType = nullptr;
    bool fCorrected = false;
    // Fraction bits that the products of a corrected dot product keep below y's lsb, so that
    // their rounding, scaled by a factor up to 4, stays within a quarter lsb of y.
    int fGuardBits = 0;
};

}  // namespace ALG
