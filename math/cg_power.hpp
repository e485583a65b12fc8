// The power coder: y = a^b in floating point for real operands with a real or complex result
// and for complex operands, with the special cases of non-finite values.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class PowerCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 2, 1); }
    bool checkCall() override;

    virtual CG::Region* buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildRealToComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);

private:
    // y = complex(exp(p) cos(q), exp(p) sin(q)) with p + qi = b log(a), log(a) complex.
    CG::Region* buildExpOfLogR(CG::Var* aA, CG::Var* aB, CG::Var* aY);
};

}  // namespace ALG
