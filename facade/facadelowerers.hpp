// The lowerers that the facade pass hands library calls to, by row of its dispatch table. Every
// facade lowerer derives from CG::AlgorithmLoweringFacade, takes the same eight constructor
// arguments and runs its steps in lower(); it lives on the dispatcher's stack for one call.
#pragma once

struct CG_Prop;

namespace SCM {
class SharedUtilityInterface;
}

namespace CG {

class AbstractCallExpr;
class Fcn;
class Scope;
class TypeChecker;

// The constructor arguments of a lowerer of one call (it gets no math modes).
struct FacadeLowererArgs {
    Fcn* fcn;
    TypeChecker* typeChecker;
    Scope* utilityScope;
    const char* prefix;
    CG_Prop* nameMap;
    AbstractCallExpr* call;
    SCM::SharedUtilityInterface* sharedUtilities;
};

using FacadeLowererRun = void (*)(const FacadeLowererArgs& aArgs);

// Constructs the lowerer for the call, runs lower() and destroys it.
template <class Lowerer>
void runFacadeLowerer(const FacadeLowererArgs& aArgs)
{
    Lowerer lowerer(aArgs.fcn, aArgs.typeChecker, aArgs.utilityScope, aArgs.prefix, aArgs.nameMap, aArgs.call, nullptr,
                    aArgs.sharedUtilities);
    lowerer.lower();
}

// One runner per row; a row without a runner leaves its calls as they are. The design-
// verification rows (vq...) serve the calls of ids 17, 25 and 26 in configuration 1.
struct FacadeLowerers {
    FacadeLowererRun arithShift = nullptr;     // 12: CGArithShiftLower
    FacadeLowererRun prelookup = nullptr;      // 14: CGPrelookupLower
    FacadeLowererRun interpnd = nullptr;       // 17: CGInterpndLower
    FacadeLowererRun vqInterpnd = nullptr;     // 17: CGVQInterpndLower
    FacadeLowererRun interpndSfun = nullptr;   // 24: CGInterpndSfunLower
    FacadeLowererRun indexSearch = nullptr;    // 25: CGIndexSearchLower
    FacadeLowererRun vqIndexSearch = nullptr;  // 25: CGVQIndexSearchLower
    FacadeLowererRun lookupnd = nullptr;       // 26 without a target replacement: CGLookupndLower
    FacadeLowererRun vqLookupnd = nullptr;     // 26 without a target replacement: CGVQLookupndLower

    // The library's lowerers (facade/facadelowerers.cpp).
    static const FacadeLowerers& standard();
};

}  // namespace CG
