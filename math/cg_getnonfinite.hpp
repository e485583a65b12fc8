// The coder of the non-finite constants: y = NaN, +inf or -inf.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class GetNonFiniteCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 0;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
};

}  // namespace ALG
