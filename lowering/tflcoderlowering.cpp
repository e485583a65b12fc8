// The authoring driver.
#include "lowering/tflcoderlowering.hpp"

#include "oztinterface/coderinterface.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Fcn.hpp"
#include "tfl/TargetFcnsTransform.hpp"

namespace ALG {

// Lowers a module scope to a fixpoint. run() seeds the concrete intrinsics once, then each
// iteration lowers the module's functions, applies the target-function transform and runs the
// coder interface over what those two steps left. The constructor hands the scopes to the base
// class and keeps the transform's arguments for run() to pass on.
TflCoderLowering::TflCoderLowering(CG::Scope* aScope, MemPool* aPool, const char* aName, bool aFlag,
                                   CG::lowering::TargetFcnsUsage* aUsage, CG::Scope* aUtilityScope,
                                   const CoderTable* aCoders)
    : AlgorithmLoweringInterface(aScope, aUtilityScope != nullptr ? aUtilityScope : aScope, nullptr, 0,
                                 aUtilityScope != nullptr && aUtilityScope != aScope, true, nullptr, aCoders),
      fTransformPool(aPool),
      fTransformName(aName),
      fTransformFlag(aFlag),
      fTargetFcnsUsage(aUsage)
{
}

int TflCoderLowering::run()
{
    seedConcreteIntrinsics(fModuleScope);
    fIterations = 0;
    while (startIteration()) {
        int changed = lowerModuleFcns();
        CG::lowering::cg_transform_target_fcns(fModuleScope, fTransformPool, fTransformName, fTransformFlag, 0,
                                               fTargetFcnsUsage);
        CG_ASSERT(getCoderInterface() != 0);
        int more = getCoderInterface() ? static_cast<int>(getCoderInterface()->run()) : 0;
        // The transform reports nothing here, so its work alone does not ask for another
        // iteration; startIteration() can also end the loop.
        if (changed == 0 && more == 0) {
            break;
        }
    }
    return 0;
}

}  // namespace ALG
