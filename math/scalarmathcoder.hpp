// The base of every coder: it replaces one call of an intrinsic or a library function by IR,
// choosing between keeping the call for the target library, expanding it element by element,
// building its body inline, and calling an implementation function (a shared utility function,
// a realised intrinsic, or a function whose body the script compiler builds). Concrete coders
// supply bodies and names through the virtual operations.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "construct/PropagateSizes.hpp"
#include "facade/mathconstructionfacade.hpp"
#include "math/coderservices.hpp"
#include "qxir/Array.hpp"
#include "qxir/StringBuffer.hpp"

namespace ALG {

// A function while it is built: destroyed (which also unregisters it) on every way out, a null
// body, a report that returns or throws, an exception, unless it is kept.
class FcnUnderConstruction {
public:
    explicit FcnUnderConstruction(CG::Fcn* aFcn) : fFcn(aFcn) {}
    ~FcnUnderConstruction();
    FcnUnderConstruction(const FcnUnderConstruction&) = delete;
    FcnUnderConstruction& operator=(const FcnUnderConstruction&) = delete;
    CG::Fcn* get() const { return fFcn; }
    CG::Fcn* keep()
    {
        CG::Fcn* f = fFcn;
        fFcn = nullptr;
        return f;
    }

private:
    CG::Fcn* fFcn;
};

// Makes a facade build into another function until it goes out of scope.
class ConstructionFcnSwitch {
public:
    ConstructionFcnSwitch(CG::SimpleConstructionFacade& aFacade, CG::Fcn* aFcn)
        : fFacade(aFacade), fPrevious(aFacade.setCurrentConstructionFcn(aFcn))
    {
    }
    ~ConstructionFcnSwitch() { fFacade.setCurrentConstructionFcn(fPrevious); }
    ConstructionFcnSwitch(const ConstructionFcnSwitch&) = delete;
    ConstructionFcnSwitch& operator=(const ConstructionFcnSwitch&) = delete;

private:
    CG::SimpleConstructionFacade& fFacade;
    CG::Fcn* fPrevious;
};

class ScalarMathCoder : public MathConstructionFacade {
public:
    // aLowering: the driver that made the coder (its services).
    ScalarMathCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                    const CG::MathModes* aMathModes);
    ~ScalarMathCoder() override;

    // The region that computes aOutputs from aInputs in the current construction function; null
    // when this coder cannot lower the call (it then stays unchanged).
    virtual CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    // The body built at the call: buildBodyR of Vars collected there.
    virtual CG::Region* buildInlineBodyR();
    virtual CG::Region* buildKind1BodyR();
    virtual CG::Region* buildKind2BodyR();
    virtual CG::Region* buildKind0BodyR();
    // The body whose work a function built by the script compiler does.
    virtual CG::Region* buildOztBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);
    virtual void prepare();
    virtual void configure();
    // The numbers of inputs and outputs the coder's bodies take; false when they take any. A
    // call of another arity is reported and stays unchanged before prepare runs.
    virtual bool arity(unsigned& aInputs, unsigned& aOutputs) const;
    // For arity overrides: the coder's bodies take aIn inputs and aOut outputs.
    static bool fixedArity(unsigned& aInputs, unsigned& aOutputs, unsigned aIn, unsigned aOut)
    {
        aInputs = aIn;
        aOutputs = aOut;
        return true;
    }
    // Whether the coder handles the call as it stands, decided after configure and before
    // anything is built: math modes within their numbering and matrices only element by element
    // with operands of one size. Reports why not; the call then stays unchanged. Coders add
    // their own checks (the types their bodies handle) after the base's.
    virtual bool checkCall();
    // The coder has no body of its own for the call as it stands (a real exponential, frexp
    // outside configurations 1 and 2): the call stays for the target's own function, without a
    // report and before anything is built. Asked after checkCall, unless the script compiler
    // lowers the callee.
    virtual bool leavesCallToTarget() { return false; }
    // Appends the utility-function name of this call: "rt_" and the callee's name part.
    virtual void buildUtilityFcnName(CG::StringBuffer& aName);
    // Appends what shapes this call's body beyond the name and the signature (nothing here); a
    // function found by name is reused only when it was built with the same options.
    virtual void buildUtilityFcnOptions(CG::StringBuffer& aOptions);
    // Whether the utility function may serve other calls (found in the caches, by name, or
    // queued with the coder interface). A body built for this call alone (specialised on its
    // constant inputs) is not shared: it gets a function of its own, "<name>_c%d" with the first
    // number not in use.
    virtual bool sharesUtilityFcn() { return true; }
    // 1 when the IR changed, 0 when the call was left unchanged or kept.
    virtual int lower();

    CG::AbstractCallExpr* lowerFcnCallExpr() const { return mLowerFcnCallExpr; }
    CG::Var* getInputVar(int aIdx);
    // The call is a statement of its own: its result goes nowhere.
    bool isResultUnused() const;
    void getOutputVar(CG::Var*& aVar);
    CG::Var* makeTempOutputVar(int aIdx);
    bool getSupportNonFinites();
    bool isLower4BXVQ() const;
    // The driver's configuration is LOWER4PLC (2).
    bool isLower4PLC() const;
    CoderServices* lowering() const { return mLowering; }

    // A body's parameters: input aIdx (reported when there is none) and output aIdx, which is
    // null when the call's result is unused; a body then has nothing to compute.
    static CG::Var* bodyInput(const CG::Array<CG::Var*>& aInputs, int aIdx = 0) { return aInputs.get(aIdx); }
    // A numeric type other than boolean.
    static bool isRealNumberType(const CG::Type* aType);
    // The unsigned 32-bit integer.
    static bool isUint32Type(const CG::Type* aType);
    static CG::Var* bodyOutput(const CG::Array<CG::Var*>& aOutputs, int aIdx = 0)
    {
        return aIdx < aOutputs.size() ? aOutputs.get(aIdx) : nullptr;
    }

protected:
    // Reports "<callee>: <aReason>" and answers false, for checkCall.
    bool refuseCall(const std::string& aReason);
    // Each of aTypes is one that aHandled accepts; the first that is not is refused as
    // "<aWhat>, not <type>".
    bool checkTypes(std::initializer_list<CG::Type*> aTypes, bool (*aHandled)(const CG::Type* aType),
                    const std::string& aWhat);
    // A call with a complex input has a complex result; "a complex input with a real result" is
    // refused.
    bool checkComplexResult();
    // The callee's kind, the call's operands against the callee's signature and the coder's
    // arity: what prepare and configure may rely on.
    bool checkOperands();
    // Every formal input and output of the callee is a scalar (numeric or complex) that
    // aHandled accepts; the text names the first one that is not.
    bool checkScalarOperands(bool (*aHandled)(const CG::Type* aType), const char* aWhat);
    int lowerInline();
    // A call of a lookup, interpolation or random library algorithm whose input is a matrix where
    // the callee takes an element is replaced by the inlined loop over the elements; true when it
    // was.
    bool expandLibraryCallElementwise(CG::LibraryFcn* aCallee);
    CG::Fcn* buildIntrinsicLoopFcn(CG::Scope* aScope, CG::Fcn* aCallee);
    CG::Region* buildElementLoopCallR(CG::Fcn* aFcn, bool aUseInputVars);
    CG::Region* buildElementLoopR(CG::Fcn* aFcn, bool aUseInputVars, CG::Expr* aUpperBound,
                                  const std::vector<CG::Expr*>& aOutputs, const std::vector<CG::Expr*>& aInputs,
                                  CG::Scope* aScope);
    void copyInputReadOnlyFlags(CG::Fcn* aDstFcn);
    void inlineCall(CG::AbstractCallExpr* aCall);

    // Implementation functions.
    int lowerToImplementationCall();
    std::pair<uint32_t, CG::Fcn*> getImplementationFcn();
    CG::Fcn* createImplementationFcn(const char* aName, CG::Scope* aScope);
    CG::Expr* buildImplementationCall(CG::Fcn* aFcn, bool aUseInputVars);

    // The statement that holds the call being lowered.
    CG::SeseStmt* callStatement() const;
    // The call is part of the condition of an if or of the test of a do-while, and every
    // evaluation of the condition evaluates it, or it is a call without effects (a non-finite
    // test, a floating-point rounding or absolute value) in a condition that changes nothing and
    // cannot fail: inline code may compute it just before the test. (Before the test of a while
    // loop there is no place inside the loop.)
    bool isHoistableFromCondition() const;
    // A new function with a graph (or only declared), parameters "u"/"u%d" and "y"/"y%d".
    CG::Fcn* createShell(CG::Scope* aScope, const char* aName, const std::vector<CG::Type*>& aInTypes,
                         const std::vector<CG::Type*>& aOutTypes, bool aWithBody = true);

    CoderServices* mLowering;
    CG::AbstractCallExpr* mLowerFcnCallExpr;
    CG::Type* mCgDtpForOp;
    uint32_t mUseElementLoop;
    CG::Scope* moduleScope;
    bool mUtilitiesInModuleScope;
    KMZCG::PropagateSizes mPropagateSizes;

private:
    CG::Fcn* findKnownImplementation();
    CG::Fcn* createFcnShell(const char* aName, CG::Scope* aScope);
    void finishShell(CG::Fcn* aFcn, const char* aName);
    CG::Fcn* createOztInternalFcn(const char* aName, CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs);

    // A change that collecting the call's Vars made at the call: an operand or the call itself
    // hoisted into a temporary (aPlaceholder stands where aMoved was; aMoved went into the new
    // assignment aStmt), or a temporary output (aOutput) with its copy-back aStmt.
    struct CallSiteChange {
        CG::Expr* moved;
        CG::Expr* placeholder;
        CG::SeseStmt* stmt;
        int output;
    };
    // Takes back the changes at the call and the locals made since the local scope held
    // aLocalsBefore symbols: an inline body that came out null leaves the call as it was.
    void undoCallSiteChanges(unsigned aLocalsBefore);

    // The last copy-back statement makeTempOutputVar inserted after the call, so that the
    // copies follow in output order.
    CG::Stmt* fLastCopyBack = nullptr;
    std::vector<CallSiteChange> fCallSiteChanges;
    // The coder was made with a module scope and math modes.
    bool fUsable = false;
};

// Base of the coders that offer an exact algorithm (id 0) and a Newton-Raphson one (id 1).
class MathNRCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override = 0;
    void configure() override;
    // Appends "_NR" and the iteration count for the Newton-Raphson algorithm.
    void buildUtilityFcnName(CG::StringBuffer& aName) override;

    uint32_t getAlgorithmId();
    uint32_t getNumIterations();
    bool isNRAlgorithm() { return getAlgorithmId() == 1; }
    bool isExactAlgorithm() { return getAlgorithmId() == 0; }
};

// The coder of algorithms whose only implementation is a script: its body always comes from
// the script compiler.
class BasicOztBody : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
};

}  // namespace ALG
