// The two-argument arctangent coder: exactly through the target's "raw_atan2" (with the special
// cases of NaN, infinite and zero arguments when non-finite values are supported), or by a
// CORDIC vectoring engine that the script compiler builds, given the angle table.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class Atan2Coder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    CG::Region* buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    // Appends "_cordic" and the iteration count for the CORDIC algorithm.
    void buildUtilityFcnName(CG::StringBuffer& aName) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override;
    // Real inputs; algorithm id 0 or 1, and for CORDIC an iteration count of 1 to 127.
    bool checkCall() override;

    uint32_t getAlgorithmId();
    uint32_t getNumIterations();
    bool isExactAlgorithm() { return getAlgorithmId() == 0; }
    bool isCORDICAlgorithm() { return getAlgorithmId() == 1; }
};

}  // namespace ALG
