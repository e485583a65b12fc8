// The library's exports: lowering of a module's algorithm calls, lowering for implementations
// authored in the scripting language, and the library's version texts.
#pragma once

#include <cstdint>

#if defined(QXALG_BUILDING_LIBRARY)
#define QXALG_EXPORT __attribute__((visibility("default")))
#else
#define QXALG_EXPORT
#endif

struct MemPool;

namespace CG {
class Scope;
namespace lowering {
class TargetFcnsUsage;
}
}  // namespace CG

namespace SCM {
class SharedUtilityInterface;
}

namespace ALG {

// Lowers every algorithm call of the module scope's functions in three passes, each made of
// the translate step and the facade step (when aLowerLibraryFcns is set) and one driver run
// (when aRunDriver is set). Utility functions go into the utility scope and are shared when
// aUseUtilityScope is set, into the module scope otherwise; calls inside utility functions of a
// separate utility scope are lowered by a further call that passes that scope as the module
// scope. A null module scope changes nothing.
QXALG_EXPORT void AlgorithmLowerModule(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix,
                                       bool aLower4BXVQ, bool aUseUtilityScope, bool aLowerLibraryFcns,
                                       bool aLower4PLC, bool aRunDriver, SCM::SharedUtilityInterface* aSharedUtilities);

// Lowers the scope's calls to a fixpoint, applying the target-function transform (with the
// pool, name, flag and usage record given) in every iteration.
QXALG_EXPORT void CoderAuthoringLowering(CG::Scope* aScope, MemPool* aPool, const char* aName, bool aFlag,
                                         CG::lowering::TargetFcnsUsage* aUsage, CG::Scope* aUtilityScope);

}  // namespace ALG

extern "C" {
QXALG_EXPORT extern const char qxir_algorithm_version[];
QXALG_EXPORT extern const char qxir_algorithm_build_date[];
}
