// The signed power coder: -(-u1)^u2 for a negative u1 and a non-integer u2, otherwise u1^u2.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class SignedPowCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 2, 1); }
    bool checkCall() override;
};

}  // namespace ALG
