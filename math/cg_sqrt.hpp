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

    virtual CG::Region* buildComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildRealBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildRealToComplexBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
};

}  // namespace ALG
