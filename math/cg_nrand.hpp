// A standard normal draw by the polar method over the uniform generator step.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class NRandCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
};

}  // namespace ALG
