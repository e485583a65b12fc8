// The coder of the inverse trigonometric and hyperbolic functions (acos, asin, atan, acosh,
// asinh, atanh): they get a body only from a script implementation; otherwise the call stays.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class InvTrigFcn : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
};

}  // namespace ALG
