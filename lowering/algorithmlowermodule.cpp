// The exported entry points and the steps of a lowering pass.
#include "lowering/algorithmlowermodule.hpp"

#include "facade/algloweringxlatefacade.hpp"
#include "facade/algorithmloweringfacade.hpp"
#include "lowering/algorithmloweringinterface.hpp"
#include "lowering/containment.hpp"
#include "lowering/functionwalk.hpp"
#include "lowering/loweringsteps.hpp"
#include "lowering/tflcoderlowering.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Prof.hpp"
#include "qxir/Prop.hpp"
#include "qxir/TypeChecker.hpp"

#ifndef QXALG_VERSION
#define QXALG_VERSION "0.0.0"
#endif

extern "C" {
const char qxir_algorithm_version[] = QXALG_VERSION;
const char qxir_algorithm_build_date[] = __DATE__;
}

namespace ALG {

namespace {

void runXlateFacade(CG::Scope* aModuleScope, uint32_t aLowerConfig)
{
    if (aLowerConfig != AlgorithmLoweringInterface::LOWER4BXVQ && aLowerConfig != AlgorithmLoweringInterface::LOWER4PLC) {
        return;
    }
    CG::CoreDomainTypeChecker typeChecker(aModuleScope->ctx());
    forEachFunction(aModuleScope, [&](CG::Fcn* aFcn) {
        if (aFcn->cfg() != nullptr) {
            CG::AlgLoweringXlateFacade facade(aFcn, &typeChecker, aLowerConfig);
            facade.translate(aFcn);
        }
    });
}

void runLoweringFacade(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix, bool aLower4BXVQ,
                       bool aUseUtilityScope, bool aLowerLibraryFcns, bool aLower4PLC,
                       SCM::SharedUtilityInterface* aSharedUtilities)
{
    CG::Scope* utilityScope = usableUtilityScope(aModuleScope, aUtilityScope, "the facade pass");
    CG::ManagedCGPool pool(utilityScope->ctx());
    // The name map of the utility scope is made at the first graph the facade has work in: a
    // module without library calls is not indexed in every pass. Until then no facade lowerer
    // has run, so the map holds the same names as one made before the walk.
    CG_Prop* nameMap = nullptr;
    CG::CoreDomainTypeChecker typeChecker(aModuleScope->ctx());
    forEachFunction(aModuleScope, [&](CG::Fcn* aFcn) {
        if (aFcn->cfg() != nullptr) {
            if (nameMap == nullptr && CG::AlgorithmLoweringFacade::hasLibraryCalls(aFcn->cfg())) {
                nameMap = cg_prop_create_1_to_n_ptr_map(utilityScope->ctx(), pool, nullptr);
                registerFunctionNames(nameMap, utilityScope);
            }
            CG::AlgorithmLoweringFacade facade(aFcn, &typeChecker, aUtilityScope, aPrefix, nameMap, nullptr, nullptr,
                                               aSharedUtilities, aLower4BXVQ, aModuleScope, aLower4PLC);
            facade.lowerAlgorithmCalls(aFcn, aUtilityScope, aPrefix, nameMap, aUseUtilityScope, aLowerLibraryFcns);
        }
    });
}

void runDriver(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix, uint32_t aLowerConfig,
               bool aUseUtilityScope, bool aLowerLibraryFcns, SCM::SharedUtilityInterface* aSharedUtilities)
{
    AlgorithmLoweringInterface driver(aModuleScope, aUtilityScope, aPrefix, aLowerConfig, aUseUtilityScope,
                                      aLowerLibraryFcns, aSharedUtilities);
    driver.run();
}

}  // namespace

bool hasStagedLookupCall(CG::Scope* aScope)
{
    bool found = false;
    forEachFunction(aScope, [&](CG::Fcn* aFcn) {
        CG::Cfg* graph = aFcn->cfg();
        if (found || graph == nullptr) {
            return;
        }
        // The graph's call sites and their callees: no walk over its other nodes.
        const std::vector<CG::Fcn*>& callees = graph->callSiteCallees();
        for (size_t i = 0; !found && i < callees.size(); ++i) {
            CG::LibraryFcn* callee = CG::LibraryFcn::cast(callees[i]);
            if (callee == nullptr) {
                continue;
            }
            int id = callee->intrinsic();
            found = (id == CG::PRELOOKUP || id == CG::PRELOOKUP_FCN || (id >= CG::INTERPND && id <= CG::LOOKUPND)) &&
                    graph->callSites()[i]->isAttached();
        }
    });
    return found;
}

const LoweringSteps& LoweringSteps::standard()
{
    static const LoweringSteps steps{&runXlateFacade, &runLoweringFacade, &runDriver};
    return steps;
}

void algorithmLowerModuleWith(const LoweringSteps& aSteps, CG::Scope* aModuleScope, CG::Scope* aUtilityScope,
                              const char* aPrefix, bool aLower4BXVQ, bool aUseUtilityScope, bool aLowerLibraryFcns,
                              bool aLower4PLC, bool aRunDriver, SCM::SharedUtilityInterface* aSharedUtilities)
{
    CG::FunctionScopeRecorder profile(CG::Prof::ALL_PROFILES, "ALG::AlgorithmLowerModule",
                                      CG::SourceLoc{__FILE__, __LINE__, 0});
    if (aModuleScope == nullptr) {
        return;
    }
    uint32_t config = aLower4BXVQ ? AlgorithmLoweringInterface::LOWER4BXVQ
                                  : (aLower4PLC ? AlgorithmLoweringInterface::LOWER4PLC : 0);
    ContainedRun().run([&] {
        auto pass = [&]() {
            if (aLowerLibraryFcns) {
                aSteps.translate(aModuleScope, config);
                aSteps.facade(aModuleScope, aUtilityScope, aPrefix, aLower4BXVQ, aUseUtilityScope, aLowerLibraryFcns,
                              aLower4PLC, aSharedUtilities);
            }
            if (aRunDriver) {
                aSteps.driver(aModuleScope, aUtilityScope, aPrefix, config, aUseUtilityScope, aLowerLibraryFcns,
                              aSharedUtilities);
            }
        };
        for (unsigned i = 0; i < NUM_LOWERING_PASSES; ++i) {
            pass();
        }
        // A staged lookup takes more passes than the three (its index searches are lowered one
        // facade step after the prelookup functions that make them): it is completed here.
        for (unsigned i = 0; aLowerLibraryFcns && i < MAX_STAGED_LOOKUP_PASSES && hasStagedLookupCall(aModuleScope);
             ++i) {
            pass();
        }
    });
}

void AlgorithmLowerModule(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix, bool aLower4BXVQ,
                          bool aUseUtilityScope, bool aLowerLibraryFcns, bool aLower4PLC, bool aRunDriver,
                          SCM::SharedUtilityInterface* aSharedUtilities)
{
    algorithmLowerModuleWith(LoweringSteps::standard(), aModuleScope, aUtilityScope, aPrefix, aLower4BXVQ,
                             aUseUtilityScope, aLowerLibraryFcns, aLower4PLC, aRunDriver, aSharedUtilities);
}

void CoderAuthoringLowering(CG::Scope* aScope, MemPool* aPool, const char* aName, bool aFlag,
                            CG::lowering::TargetFcnsUsage* aUsage, CG::Scope* aUtilityScope)
{
    CG::FunctionScopeRecorder profile(CG::Prof::ALL_PROFILES, "ALG::CoderAuthoringLowering",
                                      CG::SourceLoc{__FILE__, __LINE__, 0});
    if (aScope == nullptr) {
        return;
    }
    ContainedRun().run([&] {
        TflCoderLowering driver(aScope, aPool, aName, aFlag, aUsage, aUtilityScope);
        driver.run();
    });
}

}  // namespace ALG
