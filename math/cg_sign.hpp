// The sign coder: -1, 0 or 1 of floating-point, integer, fixed-point and boolean values, and
// u / |u| of complex floating-point values.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class SignCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override { return fixedArity(aInputs, aOutputs, 1, 1); }
    bool checkCall() override;

private:
    // By the stored integer of u against the stored integers around real-world zero.
    CG::Region* buildFixptBodyR(CG::Var* aU, CG::Var* aY);
    CG::Region* buildRealFloatBodyR(CG::Var* aU, CG::Var* aY);
    CG::Region* buildComplexBodyR(CG::Var* aU, CG::Var* aY);
};

}  // namespace ALG
