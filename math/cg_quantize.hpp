// The quantize coder: y = q * round(u / q), u rounded to the nearest multiple of the real
// quantum q (ties away from zero), part by part for complex values.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class QuantizeCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 2;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
};

}  // namespace ALG
