// The exponential coder: e^u for a complex u or into a complex y. A real exponential has no
// body here: its call stays for the target's own function.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class ExponentialCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 1, 1); }
    bool checkCall() override;
    bool leavesCallToTarget() override;
};

}  // namespace ALG
