// The coder interface: the calls whose implementation the script compiler builds are queued
// here while the driver lowers a module; at the end of each driver iteration every queued
// algorithm is compiled into a kernel, the kernel replaces the placeholder call in its utility
// function and is inlined there, and the remaining calls of the algorithms are redirected to
// their utility functions.
//
// How a coder uses it: a callee that isLoweredByOZT names its implementation file through its
// implementation record ("<dir>/<name>" for "<dir>/<name>.qn", whose first function is <name>).
// The coder base (buildOztBodyR) builds the utility function with a body that calls an empty
// placeholder "<utility>_internal" and queues it with addCall; the call being lowered stays as
// it is until run. A coder with a body of its own never touches this interface; a coder whose
// script body depends on one call's constant inputs answers false to sharesUtilityFcn. The
// wrapper the compiler sees calls <name> with the utility function's inputs in order, so the
// implementation's parameters are the callee's inputs and its outputs the callee's outputs.
// A compile error is printed (vzpPrintf) and reported; the algorithm's calls then stay unlowered
// for the rest of the driver run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MemPool;
class OztCtx;

namespace CG {
class Scope;
class Fcn;
class AbstractCallExpr;
template <class K, class V>
class IdMap;
}  // namespace CG

// The record of one queued algorithm call.
class CoderFcnInfo {
public:
    // What became of the record in the coder interface's run.
    enum State { QUEUED, FAILED, REPLACED };

    // aCtx: the compile context; iFcn: the algorithm callee; aFcn: the utility function;
    // aCallExpr: the placeholder call in its body; origCallExpr: the call that was lowered.
    CoderFcnInfo(OztCtx* aCtx, CG::Fcn* iFcn, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                 CG::AbstractCallExpr* origCallExpr, bool constArgs);
    ~CoderFcnInfo();
    CoderFcnInfo(const CoderFcnInfo&) = delete;
    CoderFcnInfo& operator=(const CoderFcnInfo&) = delete;

    // The kernel "kernel_<placeholder>" in the session scope, with the placeholder's parameter
    // types, exported complete and must-not-inline; made on the first request.
    CG::Fcn* getOutputFcn();
    // The reset function "init_<placeholder>" in the session scope, without parameters,
    // exported complete; made on the first request.
    CG::Fcn* getResetFcn();

    CG::Fcn* mFcn;
    CG::Scope* mSessionScope = nullptr;
    CG::Fcn* mResetFcn = nullptr;
    CG::Fcn* mOutputFcn = nullptr;
    OztCtx* mOztCtx;
    CG::AbstractCallExpr* mAbsCallExpr;
    CG::AbstractCallExpr* mOrigCallExpr;
    bool mConstArgs;
    // The file-name and directory parts of the implementation path, and the path itself.
    std::string mImplName;
    std::string mImplDir;
    std::string mImplPath;

    // The algorithm callee the utility function implements.
    CG::Fcn* mImplFcn;
    // The body is specialised on constant arguments of the lowered call, so the utility function
    // serves that call alone.
    bool mSpecialised = false;
    State mState = QUEUED;
};

class CoderInterface {
public:
    // aScope: the module scope, which receives the compiled functions; its pool holds every
    // object of the interface. aLoweringConfig is kept and not read.
    CoderInterface(CG::Scope* aScope, uint32_t aLoweringConfig);
    ~CoderInterface();
    CoderInterface(const CoderInterface&) = delete;
    CoderInterface& operator=(const CoderInterface&) = delete;

    // Queues one scripted algorithm call: iFcn the algorithm callee, aFcn the utility function
    // under construction, aCallExpr the placeholder call in its body, origCallExpr the call that
    // was being lowered. The first registration of a utility function wins; a later one of the
    // same utility function is ignored. The implementation's directory is handed to the compiler.
    void addCall(CG::Fcn* iFcn, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr, CG::AbstractCallExpr* origCallExpr);
    // Compiles every queued algorithm, puts the kernels into their utility functions and
    // redirects the algorithms' calls to them; 0 at once when nothing is queued, else 1 when a
    // utility function got its body. An algorithm whose compilation failed (reported) loses its
    // utility function, its calls stay unchanged, and this interface does not compile it again;
    // when nothing got a body the IR is as before the queueing and the result is 0.
    uint32_t run();
    // The algorithm callee registered for a queued utility function, or null.
    CG::Fcn* getImplFcn(CG::Fcn* aFcn) const;
    // The queued utility function first registered for an algorithm callee that other calls of
    // the callee may share, or null.
    CG::Fcn* getReplacementFcn(CG::Fcn* aCallee) const;
    // The queued utility function that a call of a scripted algorithm is redirected to: the one
    // made for the call itself when its body is specialised on its constant arguments, else the
    // shared one of its callee; null when there is none.
    CG::Fcn* getReplacementFcnForCall(CG::AbstractCallExpr* aCallExpr) const;
    // The call's scripted body would be specialised on constant arguments: a call of the lookup
    // algorithm (library identity 33) with a constant expression among its inputs.
    static bool isConstantSpecialised(CG::AbstractCallExpr* aCallExpr);
    // The utility function is queued in this iteration: it gets its body when run compiles it.
    bool isQueued(CG::Fcn* aFcn) const { return recordOf(aFcn) != nullptr; }
    // The compilation of the callee's implementation failed in this interface's life: its calls
    // stay as they are and it is not queued again.
    bool hasFailed(CG::Fcn* aCallee) const;

    // The module scope.
    CG::Scope* getScope() const { return fScope; }
    // The lowering configuration it was made for.
    uint32_t getLoweringConfig() const { return fLoweringConfig; }
    // The compile context (the compiler object and its scopes).
    OztCtx* getOztCtx() const { return fOztCtx; }
    // The placeholder calls queued in this iteration, in the order they are compiled and moved.
    std::vector<CG::AbstractCallExpr*> queuedCalls() const;
    // The records by placeholder call, in that order.
    CG::IdMap<CG::AbstractCallExpr*, CoderFcnInfo*>* getFcnInfoMap() const { return fFcnInfoMap; }

    // The steps of run.
    void compileFunctions();
    void replaceCallsWithGeneratedFcns();
    void clearFcnInfos();

private:
    void addImpl(CG::Fcn* aFcn, CG::Fcn* iFcn);
    void addCallExpr(CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr);
    // The record of a queued utility function, or null.
    CoderFcnInfo* recordOf(CG::Fcn* aFcn) const;
    // Takes back what a record that will not be replaced made: its utility function and
    // placeholder, its kernel and reset function and whatever was compiled for it. The calls of
    // its algorithm stay as they are; the algorithm is not compiled again.
    void discard(CoderFcnInfo* aRecord);
    // Puts the compiled kernel of a record into its utility function; false after a report.
    bool replaceWithKernel(CoderFcnInfo* aRecord, std::vector<CG::Fcn*>& aKernels);
    // After an exception: every record not yet replaced is discarded and the interface emptied.
    void abandonRun();
    // Destroys what the constructor made.
    void release();

    CG::Scope* fScope;
    MemPool* fPool;
    CG::IdMap<CG::Fcn*, CG::Fcn*>* fCallee2ImplMap;
    CG::IdMap<CG::Fcn*, CG::AbstractCallExpr*>* fCallee2CallExprMap;
    // One record per placeholder call, in the order they were queued: they are compiled, moved
    // and replaced in that order, so the IR made is the same from run to run.
    CG::IdMap<CG::AbstractCallExpr*, CoderFcnInfo*>* fFcnInfoMap;
    OztCtx* fOztCtx;
    uint32_t fLoweringConfig;
    // Algorithm callees whose compilation failed in this interface's life.
    CG::IdMap<CG::Fcn*, CG::Fcn*>* fFailedCallees;
};
