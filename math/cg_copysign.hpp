// The copysign coder: |u1| with the sign of u2, in floating point.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class CopysignCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 2, 1); }
    bool checkCall() override;
};

}  // namespace ALG
