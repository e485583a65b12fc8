// One step of the minimal-standard uniform generator (multiplier 7^5, modulus 2^31-1) by
// Schrage's decomposition, and the rule that keeps a generator state in range.
#pragma once

#include <cstdint>

#include "math/scalarmathcoder.hpp"

namespace ALG {

// The states the generator takes: 1 to MAX_STATE.
constexpr uint32_t MAX_STATE = 2147483646u;
// What a state below 1 becomes.
constexpr uint32_t STATE_FOR_ZERO = 1144108930u;

// The state rule: a value below 1 becomes STATE_FOR_ZERO and one above MAX_STATE becomes
// MAX_STATE, written to aTarget (an address); a value in range is written as uint32 when
// aWriteInRange is set, else left alone. aValue and aTarget are used up (cloned where needed).
CG::Region* buildStateInRangeR(CG::SimpleConstructionFacade& aF, CG::Expr* aValue, CG::Expr* aTarget, bool aWriteInRange);

class URandCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
};

}  // namespace ALG
