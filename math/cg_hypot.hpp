// The hypotenuse: sqrt(a^2 + b^2) without overflow of the squares.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class HypotCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 2, 1); }
    bool checkCall() override;
};

}  // namespace ALG
