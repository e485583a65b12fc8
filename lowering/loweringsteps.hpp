// The three steps of a pass of AlgorithmLowerModule, so that the pass structure can be run
// over other steps (tests observe which steps run, in which order, with which arguments).
#pragma once

#include <cstdint>

namespace CG {
class Scope;
}
namespace SCM {
class SharedUtilityInterface;
}

namespace ALG {

struct LoweringSteps {
    void (*translate)(CG::Scope* aModuleScope, uint32_t aLowerConfig);
    void (*facade)(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix, bool aLower4BXVQ,
                   bool aUseUtilityScope, bool aLowerLibraryFcns, bool aLower4PLC,
                   SCM::SharedUtilityInterface* aSharedUtilities);
    void (*driver)(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix, uint32_t aLowerConfig,
                   bool aUseUtilityScope, bool aLowerLibraryFcns, SCM::SharedUtilityInterface* aSharedUtilities);

    // runXlateFacade, runLoweringFacade and one run of a fresh driver.
    static const LoweringSteps& standard();
};

constexpr unsigned NUM_LOWERING_PASSES = 3;
// The most passes that follow the three while a staged lookup call remains.
constexpr unsigned MAX_STAGED_LOOKUP_PASSES = 4;

// A function of the scope calls a staged lookup algorithm (prelookup 14 and 15, interpolation
// 17 to 24, index search 25, n-D lookup 26).
bool hasStagedLookupCall(CG::Scope* aScope);

// AlgorithmLowerModule over the given steps.
void algorithmLowerModuleWith(const LoweringSteps& aSteps, CG::Scope* aModuleScope, CG::Scope* aUtilityScope,
                              const char* aPrefix, bool aLower4BXVQ, bool aUseUtilityScope, bool aLowerLibraryFcns,
                              bool aLower4PLC, bool aRunDriver, SCM::SharedUtilityInterface* aSharedUtilities);

}  // namespace ALG
