// The zero-crossing detector (library algorithm 35): its engine is always a scripted algorithm,
// so the coder only names the utility function and lowers a matrix state element by element.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class ZcFcnCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;

    // Reached only for a callee that is not scripted: reported, null.
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    CG::Region* buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    // A matrix state is lowered as an element loop over a scalar utility function.
    void configure() override;
    // "ZCFCN_<signal type code>_" in configuration 2, else the "rt_" name; then the direction
    // "FALLING", "ANY" or "RISING".
    void buildUtilityFcnName(CG::StringBuffer& aName) override;
    // State and signal, in configuration 1 also the two zeros; event and next state.
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override;
    // The record's direction is -1, 0 or 1.
    bool checkCall() override;

private:
    // The direction of the record; false (reported) for a missing record or another value.
    bool direction(int& aAlgId);
};

}  // namespace ALG
