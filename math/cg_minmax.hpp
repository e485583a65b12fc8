// The minimum and maximum coders: one comparison in the operation type and a choice between
// the operands. min and max ignore a NaN operand; the NaN-propagating forms return it.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class MinMaxCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    // The record's operation type; else, for binary-point fixed-point and integer operands, a
    // type that holds both (never y's type, which may not hold them); else the floating-point
    // type of y, a and b.
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 2;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;

protected:
    // if c then y = first else y = second, with c = a <= b (aLess), a >= b otherwise; strict in
    // the design-verification configuration for floating point; with non-finite support and a
    // floating-point b, c || isnan(b).
    CG::Region* buildSelectionR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs, bool aLess, bool aFirstIsA);
};

}  // namespace ALG
