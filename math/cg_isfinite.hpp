// The isfinite coder: y = u is neither NaN nor infinite, for both parts of a complex u, through
// isnan and isinf; a constant true where the target or the callee has no non-finite values or
// u is not floating point.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class IsFiniteCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
};

}  // namespace ALG
