// The ldexp coder: u1 2^u2 for a floating-point u1 and an integer u2, in lowering configurations
// 1 and 2; in configuration 0 the call stays for the target's own function.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class LdexpCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 2, 1); }
    bool checkCall() override;
    bool leavesCallToTarget() override;
};

}  // namespace ALG
