// The inverse coder: the inverse of a scalar becomes a call of the reciprocal, never a division.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class InverseCoder : public BasicOztBody {
public:
    using BasicOztBody::BasicOztBody;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
};

}  // namespace ALG
