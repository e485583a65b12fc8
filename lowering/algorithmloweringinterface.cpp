// The lowering driver and its coder factories.
#include "lowering/algorithmloweringinterface.hpp"

#include <algorithm>

#include "lowering/codertable.hpp"
#include "lowering/functionwalk.hpp"
#include "oztinterface/coderinterface.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Prop.hpp"
#include "qxir/TypeChecker.hpp"

#include <exception>
#include <string>

#include "facade/checks.hpp"

namespace ALG {

namespace {

}  // namespace

CG::Scope* usableUtilityScope(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aNeeder)
{
    if (aUtilityScope == nullptr) {
        std::string text = std::string(aNeeder) + " needs a utility scope";
        client_assertion_failed(__FILE__, __LINE__, text.c_str());
        return aModuleScope;
    }
    // Functions of one context may not call into another's scopes.
    if (aModuleScope != nullptr && aUtilityScope->ctx() != aModuleScope->ctx()) {
        std::string text = std::string(aNeeder) + ": the utility scope belongs to another context than the module";
        client_assertion_failed(__FILE__, __LINE__, text.c_str());
        return aModuleScope;
    }
    return aUtilityScope;
}

namespace {

// The call's own modes with the callee's overflow and rounding modes.
CG::MathModes coderModes(const CG::AbstractCallExpr* aCallExpr, const CG::CalleeFcn* aCallee)
{
    CG::MathModes modes = aCallExpr->mathModes();
    modes.setOverflowMode(aCallee->getOverflowMode());
    modes.setRoundingMode(aCallee->getRoundingMode());
    return modes;
}

}  // namespace

AlgorithmLoweringInterface::AlgorithmLoweringInterface(CG::Scope* aModuleScope, CG::Scope* aUtilityScope,
                                                       const char* aPrefix, uint32_t aLowerConfig,
                                                       bool aUseUtilityScope, bool aLowerLibraryFcns,
                                                       SCM::SharedUtilityInterface* aSharedUtilities,
                                                       const CoderTable* aCoders)
    : fModuleScope(aModuleScope),
      fUtilityScope(usableUtilityScope(aModuleScope, aUtilityScope, "the lowering driver")),
      fPool(aModuleScope->ctx()),
      fNameMap(cg_prop_create_1_to_n_ptr_map(fUtilityScope->ctx(), fPool.pool(), nullptr)),
      fPrefix(aPrefix),
      fLowerConfig(aLowerConfig),
      fTypeChecker(nullptr),
      fUseUtilityScope(aUseUtilityScope),
      fLowerLibraryFcns(aLowerLibraryFcns),
      fSharedUtilities(aSharedUtilities),
      fCoders(aCoders != nullptr ? aCoders : &CoderTable::standard())
{
    fReady = fCoderInterface.make(fPool.pool(), aModuleScope, aLowerConfig) &&
             fLibraryFcnImpls.make(fPool.pool(), fPool.pool(), 5) && fConcreteIntrinsics.make(fPool.pool(), fPool.pool(), 5);
}

AlgorithmLoweringInterface::~AlgorithmLoweringInterface()
{
    fConcreteIntrinsics.reset();
    fLibraryFcnImpls.reset();
    fCoderInterface.reset();
    cg_prop_destroy(fNameMap);
    fNameMap = nullptr;
}

bool AlgorithmLoweringInterface::isReady() const
{
    ALG_CHECK_OR_RETURN(fReady, "out of memory", false);
    return true;
}

int AlgorithmLoweringInterface::run()
{
    if (!isReady()) {
        return 0;
    }
    seedConcreteIntrinsics(fModuleScope);
    registerFunctionNames(fNameMap, fModuleScope);
    int more = 0;
    fIterations = 0;
    while (startIteration()) {
        int changed = lowerModuleFcns();
        more = static_cast<int>(fCoderInterface->run());
        if (changed == 0 && more == 0) {
            break;
        }
    }
    return more;
}

bool AlgorithmLoweringInterface::startIteration()
{
    if (fIterations == MAX_ITERATIONS) {
        CG_ASSERT_TEXT(false, "lowering did not reach a fixpoint");
        return false;
    }
    ++fIterations;
    return true;
}

int AlgorithmLoweringInterface::lowerModuleFcns()
{
    int changed = 0;
    forEachFunction(fModuleScope, [&](CG::Fcn* aFcn) { changed |= lowerFcn(aFcn); });
    return changed;
}

bool AlgorithmLoweringInterface::isLowered(CG::AbstractCallExpr* aCall) const
{
    return isLoweredCallee(aCall->calleeFcn());
}

bool AlgorithmLoweringInterface::isLoweredCallee(CG::Fcn* aCallee) const
{
    return (CG::LibraryFcn::isa(aCallee) && fLowerLibraryFcns) ||
           (CG::IntrinsicFcn::isa(aCallee) && !CG::IntrinsicFcn::cast(aCallee)->isRealizedInIR());
}

int AlgorithmLoweringInterface::lowerFcn(CG::Fcn* aFcn)
{
    if (aFcn == nullptr || aFcn->cfg() == nullptr || !isReady()) {
        return 0;
    }
    CG::Cfg* cfg = aFcn->cfg();
    // A graph none of whose calls the driver lowers is only compacted.
    const std::vector<CG::Fcn*>& callees = cfg->callSiteCallees();
    if (std::none_of(callees.begin(), callees.end(), [this](CG::Fcn* aCallee) { return isLoweredCallee(aCallee); })) {
        cfg->makeCompact();
        return 0;
    }
    CG::CoreDomainTypeChecker typeChecker(fModuleScope->ctx());
    fTypeChecker = &typeChecker;
    // However the walk ends, the graph is left compact and no coder sees a stale type checker.
    struct LeaveCompact {
        AlgorithmLoweringInterface* driver;
        CG::Cfg* graph;
        ~LeaveCompact()
        {
            driver->fTypeChecker = nullptr;
            if (std::uncaught_exceptions() > 0) {
                graph->makeCompact();
            }
        }
    } leave{this, cfg};
    int result = 0;
    {
        // The graph's calls, each once, the last first (a last-in first-out list of them); the
        // copy stays as it is while coders edit the graph.
        const std::vector<CG::AbstractCallExpr*>& sites = cfg->callSites();
        std::vector<CG::AbstractCallExpr*> calls(sites.rbegin(), sites.rend());
        for (CG::AbstractCallExpr* call : calls) {
            // An earlier lowering may have taken this call out of the graph.
            if (!isLowered(call) || !call->isAttached()) {
                continue;
            }
            bool library = CG::LibraryFcn::isa(call->calleeFcn());
            result |= library ? lowerLibraryCall(aFcn, call) : lowerIntrinsicCall(aFcn, call);
        }
        cfg->makeCompact();
    }
    return result;
}

void AlgorithmLoweringInterface::seedConcreteIntrinsics(CG::Scope* aScope)
{
    if (aScope == nullptr || !isReady()) {
        return;
    }
    for (CG::SymbolIterator it(aScope); it.hasCurrent(); it.next()) {
        CG::IntrinsicFcn* aConcreteImplementation = CG::IntrinsicFcn::cast(it.current());
        if (aConcreteImplementation == nullptr) {
            continue;
        }
        CG_ASSERT(aConcreteImplementation != 0 && aConcreteImplementation->isRealizedInIR());
        // An intrinsic that is not realised in IR implements nothing: it is not recorded.
        if (aConcreteImplementation->isRealizedInIR()) {
            fConcreteIntrinsics->insert(aConcreteImplementation->lookupIdeal(), aConcreteImplementation);
        }
    }
}

CG::IntrinsicFcn* AlgorithmLoweringInterface::getConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn)
{
    if (!fConcreteIntrinsics) {
        return nullptr;
    }
    ALG_REQUIRE(!aCalleeFcn->isRealizedInIR());
    CG::IntrinsicFcn* result = fConcreteIntrinsics->get(aCalleeFcn);
    ALG_REQUIRE(result == 0 || result->isRealizedInIR());
    return result;
}

void AlgorithmLoweringInterface::setConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn,
                                                      CG::IntrinsicFcn* aConcreteImplementation)
{
    ALG_CHECK_OR_RETURN(aConcreteImplementation != 0 && aConcreteImplementation->isRealizedInIR(),
                        "aConcreteImplementation != 0 && aConcreteImplementation->isRealizedInIR()", );
    if (fConcreteIntrinsics) {
        fConcreteIntrinsics->insert(aCalleeFcn, aConcreteImplementation);
    }
}

CG::Fcn* AlgorithmLoweringInterface::getLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn)
{
    if (!fLibraryFcnImpls) {
        return nullptr;
    }
    return fLibraryFcnImpls->get(aLibraryFcn);
}

void AlgorithmLoweringInterface::setLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn, CG::Fcn* aImplementation)
{
    if (!fLibraryFcnImpls) {
        return;
    }
    CG::Fcn* present = fLibraryFcnImpls->get(aLibraryFcn);
    // A different implementation already recorded stays: the callers that found it keep theirs.
    ALG_CHECK_OR_RETURN(present == nullptr || present == aImplementation,
                        "An implementation for this library function is already present", );
    fLibraryFcnImpls->insert(aLibraryFcn, aImplementation);
}

int AlgorithmLoweringInterface::lowerIntrinsicCall(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr)
{
    CG::Fcn* callee = aCallExpr->calleeFcn();
    CG_ASSERT(CG::IntrinsicFcn::isa(callee));
    CG::IntrinsicFcn* intrinsic = CG::IntrinsicFcn::cast(callee);
    if (intrinsic == nullptr) {
        return 0;
    }
    CG::MathModes modes = coderModes(aCallExpr, intrinsic);
    int identity = static_cast<int>(intrinsic->intrinsic());
    if (identity < 0 || identity >= CG::INTRINSIC_COUNT) {
        return 0;
    }
    CoderRunner runner = fCoders->intrinsicCoder(identity);
    if (runner == nullptr) {
        // The reserved identity 46 has no coder to make: reported as the missing function.
        if (identity == CG::INTRINSIC_RESERVED_46) {
            client_assertion_failed(__FILE__, __LINE__, "aFcn2Lower != 0");
        }
        return 0;
    }
    return runner(this, aFcn, aCallExpr, &modes);
}

int AlgorithmLoweringInterface::lowerLibraryCall(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr)
{
    CG::Fcn* callee = aCallExpr->calleeFcn();
    CG_ASSERT(CG::LibraryFcn::isa(callee));
    CG::LibraryFcn* library = CG::LibraryFcn::cast(callee);
    if (library == nullptr) {
        return 0;
    }
    CG::MathModes modes = coderModes(aCallExpr, library);
    int identity = static_cast<int>(library->intrinsic());
    if (identity < CoderTable::FIRST_CODED_ALGORITHM || identity >= CG::ALGORITHM_INTRINSIC_COUNT) {
        return 0;
    }
    CoderRunner runner = fCoders->libraryCoder(identity);
    return runner != nullptr ? runner(this, aFcn, aCallExpr, &modes) : 0;
}

}  // namespace ALG
