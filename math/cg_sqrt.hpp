// The square-root coder: real, real-to-complex and complex square roots in floating point, and
// fixed point or integer by bisection over the bits of the result.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class SqrtCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 1, 1); }
    bool checkCall() override;

    virtual CG::Region* buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildRealToComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);

private:
    // Set by configure when fixed-point squares of these formats fit no type of at most 128 bits.
    bool fNoExactOperationType = false;
};

}  // namespace ALG
