// The absolute-value coder: |u| for floating-point, integer and fixed-point u, and the modulus
// of a complex floating-point u through a hypotenuse call.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class AbsCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 1, 1); }
    bool checkCall() override;
};

}  // namespace ALG
