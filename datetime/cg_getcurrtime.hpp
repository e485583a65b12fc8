// The current time: the simulation's start time added to a running time counter.
#pragma once

#include <string>

#include "math/scalarmathcoder.hpp"

namespace ALG {

class GetCurrTimeCoder : public ScalarMathCoder {
public:
    GetCurrTimeCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                     const CG::MathModes* aMathModes);
    ~GetCurrTimeCoder() override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    // The start time.
    void buildUtilityFcnOptions(CG::StringBuffer& aOptions) override;
};

}  // namespace ALG
