// The reciprocal coder: 1/u exactly (in floating point, or in fixed point as a quotient of
// stored integers through the fixed-point library's reciprocal type rules), or by Newton-Raphson
// iterations in a function that the script compiler builds.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class ReciprocalCoder : public MathNRCoder {
public:
    using MathNRCoder::MathNRCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    CG::Region* buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    // Algorithm id 0 or 1; Newton-Raphson: a script implementation, real operands and at most 255
    // iterations; exact fixed point: real scalars whose types the reciprocal rules take.
    bool checkCall() override;

    virtual CG::Region* buildFloatBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFixptBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
};

}  // namespace ALG
