// The frexp coder: y in [0.5, 1) and the integer exponent e of u with u = y 2^e, in lowering
// configurations 1 and 2; in configuration 0 the call stays for the target's own function.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class FrexpCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 2, 1); }
    bool checkCall() override;
    bool leavesCallToTarget() override;
};

}  // namespace ALG
