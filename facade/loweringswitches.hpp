// The library's switch objects, made when the library loads and destroyed when it unloads; the
// library exports a pointer to each. Their values are set from outside the library.
#pragma once

#include "services/BxSwitch.hpp"

#if defined(QXALG_BUILDING_LIBRARY)
#define QXALG_SWITCH_EXPORT __attribute__((visibility("default")))
#else
#define QXALG_SWITCH_EXPORT
#endif

// "KMZCGUtilFunctionSanityChecker" (group "Braxel Blocks", off; lookup/cg_lookupnd): while it
// is on, every n-D lookup call builds a utility function of its own and the facade lowerers use
// no alternate name.
QXALG_SWITCH_EXPORT extern BxTestingHook* const BXFEAT_KMZCGUtilFunctionSanityChecker;
// "bxvqApproxFxpLUT" (group "Vquarel", number 1255600, on; lookup/cg_vq_lookupnd): the
// design-verification configuration may approximate integer and fixed-point n-D lookup tables.
QXALG_SWITCH_EXPORT extern BxFeature* const BXFEAT_bxvqApproxFxpLUT;
