// The floor coder: rounds toward -inf through fix in lowering configuration 2; in any other
// configuration it builds nothing and the call stays for the target's own floor.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class FloorCoder : public ScalarMathCoder {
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
