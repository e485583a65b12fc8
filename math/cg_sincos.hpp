// The joint sine and cosine coder: exactly through the sin and cos intrinsics, or by a CORDIC
// rotation engine that the script compiler builds, given the angle table, the iteration count
// and the gain.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class SinCosCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    CG::Region* buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    void configure() override;
    // Appends "_cordic" and the iteration count for the CORDIC algorithm.
    void buildUtilityFcnName(CG::StringBuffer& aName) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override;
    // Real floating-point or fixed-point operands; algorithm id 0 or 1, and for CORDIC an
    // iteration count of 1 to 127.
    bool checkCall() override;

    uint32_t getAlgorithmId();
    uint32_t getNumIterations();
    bool isExactAlgorithm() { return getAlgorithmId() == 0; }
    bool isCORDICAlgorithm() { return getAlgorithmId() == 1; }

protected:
    // The CORDIC preparation with the engine's outputs (sine, cosine) in aOutputs.
    CG::Region* buildCordicBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);

    // The sine or the cosine alone (aIntrinsic, aCosine): real or complex results of real inputs.
    bool checkSingleCall();
    // No body for a real result; complex(f(u), 0) for a complex one.
    CG::Region* buildSingleExactBodyR(CG::Intrinsic aIntrinsic, CG::Array<CG::Var*>& aInputs,
                                      CG::Array<CG::Var*>& aOutputs);
    // The joint engine with the other result in a local "cosOut" or "sinOut".
    CG::Region* buildSingleCordicBodyR(bool aCosine, CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
};

}  // namespace ALG
