// The context of one code-generation run: it owns every IR object made in it, interns strings
// and types, holds the target settings, and makes the shared callees of intrinsic calls.
#pragma once

#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "qxir/CtxObject.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/SourceLoc.hpp"

struct MemPool;
struct CG_Prop;

namespace CG {
class TypeFactory;
class Stmt;
class Node;
class Scope;
}  // namespace CG

// What the target supports. Defaults: non-finite values supported, NaN not mapped to integer
// zero, no portable float-to-integer wrapping, 32-bit int, signed division rounding toward
// zero (rounding mode 0), 64-bit largest integer, rounding intrinsics in their short forms.
struct CG_TargetSettings {
    bool supportsNonFinites = true;
    // Rounding intrinsics (convergent, nearest, round) are exact: signed zeros, large magnitudes
    // and non-finite values as the C library gives them.
    bool strictRounding = false;
    bool mapNan2IntZero = false;
    bool castFloat2IntPortableWrapping = false;
    int bitsPerInt = 32;
    int signedDivRounding = 0;
    int largestIntBits = 64;
};

// What a callee that getIntrinsicFcnCall makes says about itself. By default: it supports
// non-finite values and rounds strictly when the target does, asks for inline code, has no
// target-library implementation and is not script-lowered.
struct CG_CalleeDefaults {
    int supportNonFinites = -1;  // -1: as the target; 0 or 1: fixed
    int strictRounding = -1;     // -1: as the target; 0 or 1: fixed
    bool generateInlinedCode = true;
    bool hasTflImpl = false;
    bool loweredByOZT = false;
    const char* scriptPath = nullptr;
    CG::Fcn* tflImplFcn = nullptr;
};

class CG_Ctx {
public:
    CG_Ctx();
    ~CG_Ctx();
    CG_Ctx(const CG_Ctx&) = delete;
    CG_Ctx& operator=(const CG_Ctx&) = delete;

    // The same text always gives the same pointer; null gives null.
    const char* intern(const char* aText);
    const char* intern(const std::string& aText) { return intern(aText.c_str()); }
    // The same as intern: names that must outlive a pass.
    const char* cgString(const char* aText) { return intern(aText); }

    CG::TypeFactory& types() { return *fTypes; }
    CG_TargetSettings& target() { return fTarget; }
    const CG_TargetSettings& target() const { return fTarget; }
    // The context's own pool.
    MemPool* pool() const { return fPool; }
    // The scope the context holds (named constants shared by a run live there).
    CG::Scope* rootScope() const { return fRoot; }
    // A new scope under aParent (the root scope when null).
    CG::Scope* createScope(const char* aName, CG::Scope* aParent = nullptr, MemPool* aPool = nullptr);

    // Defaults of the callees made for an identity; tests change them per identity.
    CG_CalleeDefaults& intrinsicDefaults(CG::Intrinsic aIntrinsic) { return fIntrinsicDefaults[aIntrinsic]; }
    CG_CalleeDefaults& algorithmDefaults(CG::AlgorithmIntrinsic aIntrinsic) { return fAlgorithmDefaults[aIntrinsic]; }
    void applyCalleeDefaults(CG::CalleeFcn* aCallee, const CG_CalleeDefaults& aDefaults) const;
    // The scope that holds shared callees; it is not the module scope.
    CG::Scope* calleeScope() const { return fCalleeScope; }
    // Shared callees by key.
    CG::CalleeFcn* findCallee(const std::string& aKey) const;
    void rememberCallee(const std::string& aKey, CG::CalleeFcn* aCallee) { fCallees[aKey] = aCallee; }
    // The scope that holds declarations of extern functions, and those declarations by key.
    CG::Scope* externScope() const { return fExternScope; }
    CG::Fcn* findExtern(const std::string& aKey) const;
    void rememberExtern(const std::string& aKey, CG::Fcn* aFcn) { fExterns[aKey] = aFcn; }

    // Makes an object that lives as long as the context.
    template <class T, class... Args>
    T* create(Args&&... aArgs)
    {
        T* object = new (fObjects.allocate(sizeof(T), alignof(T))) T(std::forward<Args>(aArgs)...);
        fObjects.add(object);
        return object;
    }
    // Symbol factories (their constructors are private to the context).
    CG::Var* newVar(const char* aName, CG::Type* aType, CG::Var::Role aRole, unsigned aIndex, CG::Fcn* aOwner);
    CG::NumericConst* newNumericConst(const char* aName, CG::Type* aType, CG::ScalarValue aReal, CG::ScalarValue aImag);
    CG::MatrixConst* newMatrixConst(const char* aName, CG::Type* aType, std::vector<CG::ScalarValue> aReal,
                                    std::vector<CG::ScalarValue> aImag);
    CG::StringConst* newStringConst(const char* aName, const char* aValue);
    CG::IntrinsicFcn* newIntrinsicFcn(const char* aName, CG::Intrinsic aIntrinsic);
    CG::LibraryFcn* newLibraryFcn(const char* aName, CG::AlgorithmIntrinsic aIntrinsic);
    CG::Fcn* newFcn(const char* aName, int aKind, bool aVariadic, int aExternal);
    // A copy of an algorithm record that lives as long as the context.
    CG::AlgorithmFcnInfo* copyRecord(const CG::AlgorithmFcnInfo& aInfo);

    // The location new nodes carry (see CG::SourceLocPropagator).
    CG::SourceLoc currentSourceLoc() const;
    unsigned nextSerial() { return ++fSerial; }

    // Name maps register here so destroyed functions leave every map.
    void registerNameMap(CG_Prop* aMap) { fNameMaps.insert(aMap); }
    void unregisterNameMap(CG_Prop* aMap) { fNameMaps.erase(aMap); }
    void forgetFunction(CG::Fcn* aFcn);

    // Lists the graph walks of this context reuse from one walk to the next (a context is used
    // by one thread at a time, and none of these walks starts another).
    struct GraphScratch {
        std::vector<CG::Stmt*> stmts;
        std::vector<CG::Node*> nodes;
        std::vector<const CG::Stmt*> work;
    };
    GraphScratch& scratch() { return fScratch; }

    // Bytes of the context's object storage mapped from the system rather than the heap (large
    // pages): heap statistics do not see them.
    size_t mappedObjectBytes() const { return fObjects.mappedBytes(); }

private:
    friend class CG::SourceLocPropagator;

    CG::CtxObjectArena fObjects;
    std::vector<std::unique_ptr<CG::AlgorithmFcnInfo>> fRecords;
    std::unordered_set<std::string> fStrings;
    std::unique_ptr<CG::TypeFactory> fTypes;
    CG_TargetSettings fTarget;
    MemPool* fPool;
    CG::Scope* fRoot;
    CG::Scope* fCalleeScope;
    CG::Scope* fExternScope;
    std::map<std::string, CG::Fcn*> fExterns;
    std::map<int, CG_CalleeDefaults> fIntrinsicDefaults;
    std::map<int, CG_CalleeDefaults> fAlgorithmDefaults;
    std::map<std::string, CG::CalleeFcn*> fCallees;
    CG::SourceLocPropagator* fLocPropagator = nullptr;
    unsigned fSerial = 0;
    std::unordered_set<CG_Prop*> fNameMaps;
    GraphScratch fScratch;
};

CG_Ctx* cg_ctx_create();
void cg_ctx_destroy(CG_Ctx* aCtx);
const char* cg_string_create(CG_Ctx* aCtx, const char* aText);

bool cg_c_target_supports_nonfinites(const CG_Ctx* aCtx);
bool cg_c_map_nan2intzero_enabled(const CG_Ctx* aCtx);
bool cg_c_cast_float2int_portable_wrapping_enabled(const CG_Ctx* aCtx);
