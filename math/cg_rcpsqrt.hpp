// The reciprocal-square-root coder: 1/sqrt(u) exactly, or by Newton-Raphson iterations from a
// quadratic estimate on [0.25, 1), in floating point (through frexp and ldexp) or in fixed point
// (through the fixed-point library's normalisation of the input).
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class RSqrtCoder : public MathNRCoder {
public:
    using MathNRCoder::MathNRCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    // Without an operation type in the record: that of the operands when one is floating point;
    // for fixed point a signed type with three integer bits and WL(y) + 3 bits (16 to 64).
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    // Real operands; the exact algorithm in floating point; a fixed-point Newton-Raphson needs a
    // signed binary-point operation type with three integer bits or more (it holds 3 - u y^2)
    // and an input the normalisation takes.
    bool checkCall() override;

    virtual CG::Region* buildExactBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFixptNRBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual CG::Region* buildFloatNRBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual void buildInitialEstimate(CG::Var* aU, CG::Var* aY, CG::Region* aRegion);
    virtual void buildNRIterations(CG::Var* aU, CG::Var* aY, CG::Region* aRegion);

private:
    // if u > 0 then aMain (with the infinity test when aInfinityTest) else if u == 0 then +Inf
    // (aFixedPoint: the largest y) else NaN (aFixedPoint: 0).
    CG::Region* guardedR(CG::Var* aU, CG::Var* aY, CG::Region* aMain, bool aFixedPoint, bool aInfinityTest);
};

}  // namespace ALG
