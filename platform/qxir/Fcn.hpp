// IR functions, the callees that stand for intrinsics and library algorithms, and the builder.
#pragma once

#include <string>
#include <vector>

#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Intrinsic.hpp"
#include "qxir/MathModes.hpp"
#include "qxir/Symbol.hpp"

struct MemPool;

namespace CG {

class Cfg;
class FunctionType;

// What calling a function may do beyond computing its outputs.
struct FcnEffects {
    bool userVisible = false;
    bool readsGlobalData = false;
    int breakpointEffect = 0;
    int classicLevel = 0;
    // Set by markAllEffects: every effect settled to this level, none user-visible.
    int markedLevel = 0;
};

// A function: a constant symbol of function type with input and output variables in its local
// scope, and a control-flow graph unless it is only declared (extern functions, callees).
class Fcn : public Const {
public:
    static bool isa(const Symbol* aSymbol)
    {
        return Const::isa(aSymbol) && static_cast<const Const*>(aSymbol)->constKind() == FUNCTION;
    }
    static Fcn* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<Fcn*>(aSymbol) : nullptr; }

    // Null when the function has no body.
    Cfg* cfg() const { return fCfg; }
    Scope* localScope() const { return fLocalScope; }
    FunctionType* fcnType() const;

    unsigned numInputs() const { return static_cast<unsigned>(fInputTypes.size()); }
    unsigned numOutputs() const { return static_cast<unsigned>(fOutputTypes.size()); }
    Type* inputType(unsigned aIndex) const { return aIndex < fInputTypes.size() ? fInputTypes[aIndex] : nullptr; }
    Type* outputType(unsigned aIndex) const { return aIndex < fOutputTypes.size() ? fOutputTypes[aIndex] : nullptr; }
    // Parameter variables; declarations without a body have them too (named as declared).
    Var* inputVar(unsigned aIndex) const { return aIndex < fInputs.size() ? fInputs[aIndex] : nullptr; }
    Var* outputVar(unsigned aIndex) const { return aIndex < fOutputs.size() ? fOutputs[aIndex] : nullptr; }

    int fcnKind() const { return fKind; }
    bool isVariadic() const { return fVariadic; }
    int external() const { return fExternal; }

    bool storeAddr() const { return fStoreAddr; }
    void setStoreAddr(bool aOn) { fStoreAddr = aOn; }
    bool isShared() const { return fShared; }
    void setShared(bool aOn) { fShared = aOn; }
    bool isScalarKernel() const { return fScalarKernel; }
    void setScalarKernel(bool aOn) { fScalarKernel = aOn; }
    bool isGlobalIndependent() const { return fGlobalIndependent; }
    void setGlobalIndependent(bool aOn) { fGlobalIndependent = aOn; }


    FcnEffects& effects() { return fEffects; }
    const FcnEffects& effects() const { return fEffects; }

    // What shaped a generated function's body beyond its name and signature (interned text of
    // its generator's options); null when nothing did.
    const char* bodyOptions() const { return fBodyOptions; }
    void setBodyOptions(const char* aOptions) { fBodyOptions = aOptions; }

    // Destroyed by cg_fcn_destroy: out of its scope and every name map; still allocated.
    bool isDestroyed() const { return fDestroyed; }

    // Name for the next unnamed local: "tmp" and a counter of the function.
    std::string nextTempName();

    // Plain function, intrinsic callee or library callee.
    enum FcnClass { PLAIN_FCN, INTRINSIC_CALLEE, LIBRARY_CALLEE };
    FcnClass fcnClass() const { return fClass; }

protected:
    Fcn(CG_Ctx* aCtx, const char* aName, int aKind, bool aVariadic, int aExternal, FcnClass aClass = PLAIN_FCN);

private:
    friend class ::CG_Ctx;
    friend class FcnBuilder;
    friend void cg_fcn_destroy(Fcn* aFcn);
    void initSignature(FunctionType* aType);

    Cfg* fCfg = nullptr;
    Scope* fLocalScope = nullptr;
    std::vector<Type*> fInputTypes;
    std::vector<Type*> fOutputTypes;
    std::vector<Var*> fInputs;
    std::vector<Var*> fOutputs;
    int fKind;
    bool fVariadic;
    int fExternal;
    bool fStoreAddr = true;
    bool fShared = false;
    bool fScalarKernel = false;
    bool fGlobalIndependent = false;
    bool fDestroyed = false;
    const char* fBodyOptions = nullptr;
    unsigned fTempCounter = 0;
    FcnClass fClass;
    FcnEffects fEffects;
};

// Detaches the function from its scope and from every name map it was registered in, and marks
// it destroyed. Its memory and that of its graph stay valid until the context dies.
void cg_fcn_destroy(Fcn* aFcn);

// Every input and output type of the function contains a double or single.
bool isFloatingFcn(const Fcn* aFcn);

// Where a callee's implementation comes from: a script file or a target-library function.
struct ImplementationRecord {
    const char* scriptPath = nullptr;
    Fcn* tflImplFcn = nullptr;
};

// What a callee says about itself; test fixtures and the callee factory set these.
struct CalleeAttributes {
    bool loweredByOZT = false;
    bool generateInlinedCode = false;
    bool supportNonFinites = true;
    bool hasTflImpl = false;
    bool strictRounding = false;
    bool hasImplementation = false;
    ImplementationRecord implementation;
};

// Base of the two callee kinds: the queries that both answer.
class CalleeFcn : public Fcn {
public:
    static bool isa(const Symbol* aSymbol) { return Fcn::isa(aSymbol) && static_cast<const Fcn*>(aSymbol)->fcnClass() != PLAIN_FCN; }
    static CalleeFcn* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<CalleeFcn*>(aSymbol) : nullptr; }

    bool isLoweredByOZT() const { return fAttributes.loweredByOZT; }
    bool getGenerateInlinedCode() const { return fAttributes.generateInlinedCode; }
    bool getSupportNonFinites() const { return fAttributes.supportNonFinites; }
    bool hasTflImpl() const { return fAttributes.hasTflImpl; }
    bool isStrictRounding() const { return fAttributes.strictRounding; }
    // Null when the callee has no implementation record.
    const ImplementationRecord* getImplementation() const
    {
        return fAttributes.hasImplementation ? &fAttributes.implementation : nullptr;
    }
    CalleeAttributes& attributes() { return fAttributes; }
    const CalleeAttributes& attributes() const { return fAttributes; }

    // Null when the callee has no record.
    AlgorithmFcnInfo* getAlgorithmInfo() const { return fInfo; }
    void setAlgorithmInfo(AlgorithmFcnInfo* aInfo) { fInfo = aInfo; }

    // The callee's own modes.
    const MathModes* mathModes() const { return &fModes; }
    int getOverflowMode() const { return fModes.getOverflowMode(); }
    int getRoundingMode() const { return fModes.getRoundingMode(); }
    void setMathModes(const MathModes& aModes) { fModes = aModes; }

protected:
    CalleeFcn(CG_Ctx* aCtx, const char* aName, FcnClass aClass) : Fcn(aCtx, aName, 0, false, 1, aClass) {}

private:
    CalleeAttributes fAttributes;
    AlgorithmFcnInfo* fInfo = nullptr;
    MathModes fModes;
};

class IntrinsicFcn : public CalleeFcn {
public:
    static bool isa(const Symbol* aSymbol)
    {
        return Fcn::isa(aSymbol) && static_cast<const Fcn*>(aSymbol)->fcnClass() == INTRINSIC_CALLEE;
    }
    static IntrinsicFcn* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<IntrinsicFcn*>(aSymbol) : nullptr; }

    Intrinsic intrinsic() const { return fIntrinsic; }
    // A realised intrinsic has an IR body and implements an ideal (abstract) intrinsic.
    bool isRealizedInIR() const { return fIdeal != nullptr; }
    IntrinsicFcn* lookupIdeal() const { return fIdeal; }
    // The IR library lowers calls of it itself.
    bool loweredByCore() const { return fLoweredByCore; }
    void setLoweredByCore(bool aOn) { fLoweredByCore = aOn; }

private:
    friend class ::CG_Ctx;
    IntrinsicFcn(CG_Ctx* aCtx, const char* aName, Intrinsic aIntrinsic)
        : CalleeFcn(aCtx, aName, INTRINSIC_CALLEE), fIntrinsic(aIntrinsic)
    {
    }
    friend class FcnBuilder;
    Intrinsic fIntrinsic;
    IntrinsicFcn* fIdeal = nullptr;
    bool fLoweredByCore = false;
};

class LibraryFcn : public CalleeFcn {
public:
    static bool isa(const Symbol* aSymbol)
    {
        return Fcn::isa(aSymbol) && static_cast<const Fcn*>(aSymbol)->fcnClass() == LIBRARY_CALLEE;
    }
    static LibraryFcn* cast(Symbol* aSymbol) { return isa(aSymbol) ? static_cast<LibraryFcn*>(aSymbol) : nullptr; }

    AlgorithmIntrinsic intrinsic() const { return fIntrinsic; }

private:
    friend class ::CG_Ctx;
    LibraryFcn(CG_Ctx* aCtx, const char* aName, AlgorithmIntrinsic aIntrinsic)
        : CalleeFcn(aCtx, aName, LIBRARY_CALLEE), fIntrinsic(aIntrinsic)
    {
    }
    AlgorithmIntrinsic fIntrinsic;
};

// Builds a function in a scope: inputs and outputs in order, then create(). A function gets an
// empty graph (start edge = end edge) unless it is declared without a body. The function enters
// its scope under a free name: one named like a symbol the scope already holds gets "_1", or
// the first free "_<n>" (see Scope); callees made by createIntrinsic and createLibrary, and
// extern declarations, keep the name they are given. Parameters named alike are renamed the
// same way in the function's local scope.
class FcnBuilder {
public:
    FcnBuilder(Scope* aScope, const char* aName, MemPool* aPool, int aKind = 0, bool aVariadic = false,
               int aExternal = 1);

    // Inputs are read-only unless said otherwise: they are passed by value.
    FcnBuilder& addInput(const char* aName, Type* aType, bool aReadOnly = true);
    FcnBuilder& addOutput(const char* aName, Type* aType);
    // Inputs and outputs of these types under the names of generated functions: a single input
    // is "u", several are "u0", "u1", ...; outputs likewise "y" or "y0", "y1", ...
    FcnBuilder& addParameters(const std::vector<Type*>& aInputs, const std::vector<Type*>& aOutputs);
    // "u" for one parameter, "u%d" of the index for several (aStem "y" alike).
    static std::string parameterName(const char* aStem, size_t aIndex, size_t aCount);
    // The function is only declared: no graph.
    FcnBuilder& setNoBody() { fHasBody = false; return *this; }
    // The function realises an ideal intrinsic (an IntrinsicFcn with a body).
    FcnBuilder& setRealizes(IntrinsicFcn* aIdeal) { fIdeal = aIdeal; return *this; }
    bool realizes() const { return fIdeal != nullptr; }

    // The new function, added to the scope (null scope: in no scope).
    Fcn* create();
    // A callee without a body; attributes start from the context's defaults for the identity.
    IntrinsicFcn* createIntrinsic(Intrinsic aIntrinsic);
    LibraryFcn* createLibrary(AlgorithmIntrinsic aIntrinsic);

private:
    template <class F>
    F* finish(F* aFcn, bool aWithBody);

    Scope* fScope;
    CG_Ctx* fCtx;
    const char* fName;
    int fKind;
    bool fVariadic;
    int fExternal;
    bool fHasBody = true;
    IntrinsicFcn* fIdeal = nullptr;
    struct Param {
        const char* name;
        Type* type;
        bool readOnly;
    };
    std::vector<Param> fInputs;
    std::vector<Param> fOutputs;
};

// Builds an intrinsic function realised in IR: the builder is told the ideal intrinsic that
// the function implements.
class IntrinsicFcnBuilder {
public:
    IntrinsicFcnBuilder(Scope* aScope, const char* aName, MemPool* aPool) : fBuilder(aScope, aName, aPool) {}
    IntrinsicFcnBuilder& setIntrinsic(IntrinsicFcn* aIdeal)
    {
        fBuilder.setRealizes(aIdeal);
        return *this;
    }
    IntrinsicFcnBuilder& addInput(const char* aName, Type* aType, bool aReadOnly = true)
    {
        fBuilder.addInput(aName, aType, aReadOnly);
        return *this;
    }
    IntrinsicFcnBuilder& addOutput(const char* aName, Type* aType)
    {
        fBuilder.addOutput(aName, aType);
        return *this;
    }
    IntrinsicFcnBuilder& addParameters(const std::vector<Type*>& aInputs, const std::vector<Type*>& aOutputs)
    {
        fBuilder.addParameters(aInputs, aOutputs);
        return *this;
    }
    // Null when no ideal intrinsic was given.
    IntrinsicFcn* create();

private:
    FcnBuilder fBuilder;
    friend class FcnBuilder;
};

// Queries and settings of function effects.
class EffectTools {
public:
    static bool hasUserVisibleEffect(const Fcn* aFcn);
    static void lowerClassicFcnLevel(Fcn* aFcn, int aLevel);
    static void raiseClassicFcnLevel(Fcn* aFcn, int aLevel);
    static void markAllEffects(FcnEffects& aEffects, int aLevel);
    static void setReadsGlobalData(Fcn* aFcn);
    static void setBreakpointEffect(Fcn* aFcn, int aEffect);
};

}  // namespace CG
