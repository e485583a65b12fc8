// The coder of exp(j u) for a real u: complex(cos u, sin u), or for the CORDIC algorithm one call
// of sincos that carries the call's record, lowered by the sincos coder.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class CExpCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    // Appends "_cordic" and the iteration count for the CORDIC algorithm.
    void buildUtilityFcnName(CG::StringBuffer& aName) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override;
    // A real floating-point input and a complex output; algorithm id 0 or 1, and for CORDIC an
    // iteration count of 1 to 127.
    bool checkCall() override;

    uint32_t getAlgorithmId();
    uint32_t getNumIterations();
    bool isExactAlgorithm() { return getAlgorithmId() == 0; }
    bool isCORDICAlgorithm() { return getAlgorithmId() == 1; }
};

}  // namespace ALG
