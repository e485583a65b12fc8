// The signed square root: the root of |u| with the sign of u.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class SignedSqrtCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool checkCall() override;
};

}  // namespace ALG
