// The convergent coder: rounds to the nearest integer, ties to even. The callee's strict-rounding
// query chooses the exact form (signed zeros, large magnitudes and non-finite values as the C
// library gives them) or the shorter one.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class ConvergentCoder : public ScalarMathCoder {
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
    // The exact and the short form body differ: a function is shared only within one form.
    void buildUtilityFcnOptions(CG::StringBuffer& aOptions) override;
};

}  // namespace ALG
