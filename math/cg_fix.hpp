// The fix coder: rounds toward zero through ceil (negative values) and floor, part by part for
// complex values.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class FixCoder : public ScalarMathCoder {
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

private:
    // y's scalar base when u's is the same, else double.
    CG::Type* operationType(CG::Type* aUBase, CG::Type* aYBase);
};

}  // namespace ALG
