// The driver of CoderAuthoringLowering: lowers a scope to a fixpoint and applies the target-
// function transform in every iteration.
#pragma once

#include "lowering/algorithmloweringinterface.hpp"

namespace CG {
namespace lowering {
class TargetFcnsUsage;
}
}  // namespace CG

namespace ALG {

class TflCoderLowering : public AlgorithmLoweringInterface {
public:
    // A null utility scope, or one equal to aScope, puts utility functions into aScope itself.
    TflCoderLowering(CG::Scope* aScope, MemPool* aPool, const char* aName, bool aFlag, CG::lowering::TargetFcnsUsage* aUsage,
                     CG::Scope* aUtilityScope, const CoderTable* aCoders = nullptr);
    int run() override;

private:
    MemPool* fTransformPool;
    const char* fTransformName;
    bool fTransformFlag;
    CG::lowering::TargetFcnsUsage* fTargetFcnsUsage;
};

}  // namespace ALG
