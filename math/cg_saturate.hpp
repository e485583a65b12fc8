// The saturate coder: y = u clamped to [lower, upper], the upper limit tested first, for any
// real number types.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class SaturateCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 3;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
};

}  // namespace ALG
