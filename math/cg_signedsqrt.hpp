// The signed square root: the root of |u| with the sign of u.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class SignedSqrtCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 1, 1); }
    bool checkCall() override;
};

}  // namespace ALG
