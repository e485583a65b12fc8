// The ceil coder: rounds toward +inf through fix in lowering configuration 2; in any other
// configuration it builds nothing and the call stays for the target's own ceil.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class CeilCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
};

}  // namespace ALG
