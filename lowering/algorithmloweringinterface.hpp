// The lowering driver: walks every function of a module, hands each call of a library function
// or an intrinsic to the coder of its identity, and repeats until an iteration changes nothing
// and the coder interface has nothing to compile. It owns the pool that coders and working
// lists live in, the name map of utility functions, the coder interface and two caches of
// implementation functions.
#pragma once

#include <cstdint>

#include "lowering/codertable.hpp"
#include "lowering/idcontainers.hpp"
#include "lowering/poolowned.hpp"
#include "qxir/MemPool.hpp"

struct CG_Prop;
class CoderInterface;

namespace CG {
class Scope;
class Fcn;
class IntrinsicFcn;
class LibraryFcn;
class TypeChecker;
class AbstractCallExpr;
}  // namespace CG

namespace SCM {
class SharedUtilityInterface;
}

namespace ALG {

class AlgorithmLoweringInterface {
public:
    static constexpr uint32_t LOWER4BXVQ = 1;
    static constexpr uint32_t LOWER4PLC = 2;
    // Iterations after which run gives up with "lowering did not reach a fixpoint".
    static constexpr unsigned MAX_ITERATIONS = 1000;

    // A null utility scope is reported and replaced by the module scope. aCoders: the coder of
    // each identity (the library's own when null).
    AlgorithmLoweringInterface(CG::Scope* aModuleScope, CG::Scope* aUtilityScope, const char* aPrefix,
                               uint32_t aLowerConfig, bool aUseUtilityScope, bool aLowerLibraryFcns,
                               SCM::SharedUtilityInterface* aSharedUtilities, const CoderTable* aCoders = nullptr);
    virtual ~AlgorithmLoweringInterface();
    AlgorithmLoweringInterface(const AlgorithmLoweringInterface&) = delete;
    AlgorithmLoweringInterface& operator=(const AlgorithmLoweringInterface&) = delete;

    // Lowers the module to a fixpoint; 0 at the end.
    virtual int run();
    // Lowers the calls of one function; 1 when the IR changed.
    int lowerFcn(CG::Fcn* aFcn);
    // Records every realised intrinsic of the scope as the implementation of its ideal.
    void seedConcreteIntrinsics(CG::Scope* aScope);

    CG::IntrinsicFcn* getConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn);
    void setConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn, CG::IntrinsicFcn* aConcreteImplementation);
    CG::Fcn* getLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn);
    void setLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn, CG::Fcn* aImplementation);

    // The coder factories: the coder of the call's identity lowers it; 0 when none exists.
    int lowerIntrinsicCall(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr);
    int lowerLibraryCall(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr);

    CoderInterface* getCoderInterface() const { return fCoderInterface.get(); }
    uint32_t getLowerConfig() const { return fLowerConfig; }
    CG::Scope* getModuleScope() const { return fModuleScope; }
    CG::Scope* getUtilityScope() const { return fUtilityScope; }
    const char* getPrefix() const { return fPrefix; }
    CG_Prop* getNameMap() const { return fNameMap; }
    // The type checker of the function being lowered; null outside lowerFcn.
    CG::TypeChecker* getTypeChecker() const { return fTypeChecker; }
    bool getUseUtilityScope() const { return fUseUtilityScope; }
    bool getLowerLibraryFcns() const { return fLowerLibraryFcns; }
    SCM::SharedUtilityInterface* getSharedUtilities() const { return fSharedUtilities; }
    MemPool* getPool() const { return fPool.pool(); }
    // Iterations of the last run.
    unsigned getIterationCount() const { return fIterations; }

protected:
    // Counts one more fixpoint iteration; false, after reporting, once the cap is reached.
    bool startIteration();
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
};

}  // namespace ALG
