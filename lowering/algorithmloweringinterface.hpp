// The lowering driver: walks every function of a module, hands each call of a library function
// or an intrinsic to the coder of its identity, and repeats until an iteration changes nothing
// and the coder interface has nothing to compile. It owns the pool that coders and working
// lists live in, the name map of utility functions, the coder interface and two caches of
// implementation functions.
#pragma once

#include <cstdint>

#include "lowering/idcontainers.hpp"
#include "lowering/poolowned.hpp"
#include "math/coderservices.hpp"
#include "qxir/MemPool.hpp"

namespace CG {
class AbstractCallExpr;
}

namespace ALG {

class CoderTable;

// The utility scope a pass works with: aUtilityScope, or the module scope after a report when it
// is null or belongs to another context. aNeeder names the pass in the report.
CG::Scope* usableUtilityScope(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aNeeder);

class AlgorithmLoweringInterface : public CoderServices {
public:
    // Iterations after which run gives up with "lowering did not reach a fixpoint".
    static constexpr unsigned MAX_ITERATIONS = 1000;

    // A null utility scope is reported and replaced by the module scope. aCoders: the coder of
    // each identity (the library's own when null).
    AlgorithmLoweringInterface(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix,
                               uint32_t aLowerConfig, bool aUseUtilityScope, bool aLowerLibraryFcns,
                               SCM::SharedUtilityInterface* aSharedUtilities, const CoderTable* aCoders = nullptr);
    ~AlgorithmLoweringInterface() override;
    AlgorithmLoweringInterface(const AlgorithmLoweringInterface&) = delete;
    AlgorithmLoweringInterface& operator=(const AlgorithmLoweringInterface&) = delete;

    // Lowers the module to a fixpoint; 0 at the end. A driver whose own memory could not be had
    // reports "out of memory" and lowers nothing.
    virtual int run();
    // The driver lowers calls of library functions (when asked to) and of intrinsics not realised
    // in IR.
    bool isLowered(CG::AbstractCallExpr* aCall) const;
    bool isLoweredCallee(CG::Fcn* aCallee) const;
    // Lowers the calls of one function; 1 when the IR changed.
    int lowerFcn(CG::Fcn* aFcn);
    // Records every realised intrinsic of the scope as the implementation of its ideal.
    void seedConcreteIntrinsics(CG::Scope* aScope);

    CG::IntrinsicFcn* getConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn) override;
    void setConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn, CG::IntrinsicFcn* aConcreteImplementation) override;
    CG::Fcn* getLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn) override;
    void setLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn, CG::Fcn* aImplementation) override;

    // The coder factories: the coder of the call's identity lowers it; 0 when none exists.
    int lowerIntrinsicCall(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr);
    int lowerLibraryCall(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr);

    CoderInterface* getCoderInterface() const override { return fCoderInterface.get(); }
    uint32_t getLowerConfig() const override { return fLowerConfig; }
    CG::Scope* getModuleScope() const override { return fModuleScope; }
    CG::Scope* getUtilityScope() const override { return fUtilityScope; }
    const char* getPrefix() const override { return fPrefix; }
    CG_Prop* getNameMap() const override { return fNameMap; }
    // The type checker of the function being lowered; null outside lowerFcn.
    CG::TypeChecker* getTypeChecker() const override { return fTypeChecker; }
    bool getUseUtilityScope() const override { return fUseUtilityScope; }
    bool getLowerLibraryFcns() const { return fLowerLibraryFcns; }
    SCM::SharedUtilityInterface* getSharedUtilities() const override { return fSharedUtilities; }
    MemPool* getPool() const override { return fPool.pool(); }
    // Iterations of the last run.
    unsigned getIterationCount() const { return fIterations; }

protected:
    // Counts one more fixpoint iteration; false, after reporting, once the cap is reached.
    bool startIteration();
    // The coder interface and the caches were made; reports "out of memory" when not.
    bool isReady() const;
    // One sweep of lowerFcn over the module's functions; 1 when any changed.
    int lowerModuleFcns();

    CG::Scope* fModuleScope;
    CG::Scope* fUtilityScope;
    CG::ManagedCGPool fPool;
    CG_Prop* fNameMap;
    const char* fPrefix;
    uint32_t fLowerConfig;
    CG::TypeChecker* fTypeChecker;
    bool fUseUtilityScope;
    bool fLowerLibraryFcns;
    PoolOwned<CoderInterface> fCoderInterface;
    PoolOwned<CG::IdMap<const CG::LibraryFcn*, CG::Fcn*>> fLibraryFcnImpls;
    PoolOwned<CG::IdMap<const CG::IntrinsicFcn*, CG::IntrinsicFcn*>> fConcreteIntrinsics;
    SCM::SharedUtilityInterface* fSharedUtilities;
    const CoderTable* fCoders;
    unsigned fIterations = 0;
    bool fReady = false;
};

}  // namespace ALG
