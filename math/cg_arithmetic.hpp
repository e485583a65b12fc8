// The coders of elementary arithmetic calls: the squared magnitude, the product of two
// operands (scalar, element by element, or a matrix product) and the left and right scalar
// divisions. Each builds one assignment to the call's output.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class MagSquaredCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    // Without a record the products are typed in y's real base type.
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
};

class MultiplyCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 2;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;

private:
    // The type of a * b: T (complex when an operand is), shaped as the matrix operand of a scalar
    // times a matrix, rows of a by columns of b for two matrices; null when the shapes do not fit.
    CG::Type* productType(CG::Type* aA, CG::Type* aB);
};

// y = aNumerator / aDenominator typed T; integer and fixed-point quotients guard a zero divisor.
class ScalarDivideCoder : public BasicOztBody {
public:
    using BasicOztBody::BasicOztBody;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 2;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;

protected:
    CG::Region* buildQuotientR(CG::Var* aNumerator, CG::Var* aDenominator, CG::Var* aY);
};

class MLDivideCoder : public ScalarDivideCoder {
public:
    using ScalarDivideCoder::ScalarDivideCoder;
    // y = input 1 / input 0.
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
};

class MRDivideCoder : public ScalarDivideCoder {
public:
    using ScalarDivideCoder::ScalarDivideCoder;
    // y = input 0 / input 1.
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
};

}  // namespace ALG
