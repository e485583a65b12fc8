// The n-D lookup lowerer (library 26) for calls that the target library does not replace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lookup/cg_lookup.hpp"

namespace CG {

class CallExpr;
class FcnBuilder;
class ForEntryStmt;
class SymbolicSize;
class AlgorithmFcnInfo;

// Lowers an n-D lookup call into one prelookup call per dimension (library 15: the breakpoint
// index and fraction of the input in that dimension) and one interpolation call (library 18 to
// 23: indices, fractions and table combined), inline at the call or inside a shared utility
// function of one or two dimensions named by the long name or its bit-packed short name.
//
// The call's inputs: N inputs u_i; N breakpoint vectors, or with "evenSpacingFormat" N pairs of
// first breakpoint and spacing; the table; N further inputs that the lowering reads past; y. A
// call that does not fit is reported and left unchanged. The records written into the new calls
// are the contract with the prelookup and interpolation lowerings.
//
// Beyond the letter of the steps: the loop indices handed on ("loopUtilVar",
// "scalarizationLoopUtilVar") are assigned before use; a prelookup that uses a previous index
// stays in the scalarisation loop; a power-of-two spacing is handed on only to dimensions whose
// search is the even one; breakpoints given as first breakpoint and spacing are looked up inline
// (the utility function has no spacing inputs); extrapolation other than clip and linear is
// refused; an unwritten fraction reads 0; the interpolation's common index and fraction types
// are the lookup's own; a scalarised lookup with a previous index is inlined; a utility
// function found by name serves only a call of its signature and long name (others get a new
// function under the name with "_%d").
class CGLookupndLower : public CGLookupLower {
public:
    using CGLookupLower::CGLookupLower;
    ~CGLookupndLower() override;

    // Reads the call, then the inline or the utility form, then finishes.
    void lower();

    // The call being lowered (reported when it is not a CallExpr).
    CallExpr* lookupndLowerFcnCallExpr() const;

    // The name in use: selectUtilityFcnName of mUseAltUtilityFcnName.
    const char* getUtilityFcnName() const override;
    // Sets the per-dimension scalar flags; true when the call must be inlined.
    virtual bool mMustInline();
    // True when no alternate name is in use and the short name cannot be formed.
    virtual bool mNameForcesInline();
    // Reads whether and how the previous index is used.
    virtual void mInitPrevIndex();
    // Marks a new utility function (object flag 128 for fewer than three dimensions).
    virtual void mMarkUtilFcn(Fcn* aFcn);
    // Joins the region computed before the scalarisation loop and the body region.
    virtual Region* mFinalizeRegion(Var* aLoopVar, Region* aPreRegion, Region* aBodyRegion, ForEntryStmt* aLoopStmt);

    // Reads the call's inputs and record; false (reported) when the call does not fit.
    bool mInitFromCallExpr();
    // The long and the bit-packed short name, handed to the facade; sets fPackedNameValid and
    // fRoundingMatters. False (reported) for methods it cannot name.
    bool mGenerateUtilFcnName();
    // The description comment of a utility function.
    SeseStmt* mGenerateFcnComment();
    // The "bp%d" inputs of a utility function.
    void mCreateBpInputs(FcnBuilder& aBuilder);
    // A variable expression of every breakpoint variable, from aIndex on.
    void mAppendBpArgs(std::vector<Expr*>& aArgs, uint32_t& aIndex);
    bool allUTypesFloat() const;
    bool noUTypeFloat() const;

    uint32_t getNumDims() const { return fNumDims; }
    uint32_t getSearchMethod() const { return fSearchMethod; }
    uint32_t getInterpMethod() const { return fInterpMethod; }
    int getExtrapMethod() const { return fExtrapMethod; }
    int getRndMeth() const { return fRndMeth; }
    int getOverflowFlags() const { return fSaturateOnIntegerOverflow; }
    bool getOneInputPort() const { return fOneInputPort; }
    bool getInlineFunction() const { return fInlineFunction; }
    bool getPackedNameValid() const { return fPackedNameValid; }
    bool getRoundingMatters() const { return fRoundingMatters; }
    void setRoundingMatters(bool aOn) { fRoundingMatters = aOn; }
    bool getUsePrevIndex() const { return fUsePrevIndex; }
    void setUsePrevIndex(bool aOn) { fUsePrevIndex = aOn; }
    void setMultiplePrevIndices(bool aOn) { fMultiplePrevIndices = aOn; }
    void setUsePrevIndexConst(Const* aConst) { fUsePrevIndexConst = aConst; }
    const MathModes& getNamingMathModes() const { return fNamingMathModes; }
    const fxpDataTypeProp& getFxpDtpU(uint32_t aDim) const { return fFxpDtpUs[aDim]; }
    const fxpDataTypeProp& getFxpDtpBp(uint32_t aDim) const { return fFxpDtpBps[aDim]; }
    Var* getUVar(uint32_t aDim) const { return fUVars[aDim]; }
    Var* getBpVar(uint32_t aDim) const { return fBpVars[aDim]; }
    Var* getTableVar() const { return fTableVar; }
    Var* getYVar() const { return fYVar; }

protected:
    // The parts of lower().
    bool inlineForm(Region*& aPreRegion, Region*& aBodyRegion);
    bool utilityForm(Region*& aBodyRegion);
    void finish(Region* aPreRegion, Region* aBodyRegion);
    // "bpIdx", "frac", "bpIndices", "fractions" of the function under construction.
    void makeIndexLocals();
    // "frac" = 0 where no prelookup writes it.
    void initUnusedFraction(Region* aRegion);
    // The prelookup call statement of dimension i and the two element assignments.
    Region* dimensionR(uint32_t aDim, Var* aWorkingU, Var* aLoopUtilVar);
    SeseStmt* prelookupS(uint32_t aDim, Var* aWorkingU, Var* aLoopUtilVar);
    // y = the interpolation call.
    SeseStmt* interpolationS(Var* aOutput, Var* aMaxIndexVar, Var* aLoopVar);
    // The inputs and the output type of the utility function.
    void utilityFcnSignature(std::vector<Type*>& aInputs, Type*& aOutput);

    // Record values.
    int internalI(const char* aKey) const;
    Var* internalV(const char* aKey) const;
    SymbolicSize* internalS(const char* aKey) const;
    static std::string keyOf(const char* aKey, uint32_t aDim);
    // A breakpoint or table variable holds its matrix, or (inside an element loop) the matrix's
    // address: the matrix type and the address of the matrix.
    static Type* matrixTypeOf(Var* aVar);
    Expr* matrixAddressE(Var* aVar);
    // A uint32 expression of a symbolic size plus one.
    Expr* sizePlusOneE(SymbolicSize* aSize);

    AlgorithmFcnInfo* fAlgInfo = nullptr;
    uint32_t fNumDims = 0;
    // Per dimension.
    Type* fUTypes[MAX_NUM_TABLE_DIMS] = {};
    Type* fBpTypes[MAX_NUM_TABLE_DIMS] = {};
    fxpDataTypeProp fFxpDtpUs[MAX_NUM_TABLE_DIMS];
    fxpDataTypeProp fFxpDtpBps[MAX_NUM_TABLE_DIMS];
    Type* fUContainerTypes[MAX_NUM_TABLE_DIMS] = {};
    Type* fBpContainerTypes[MAX_NUM_TABLE_DIMS] = {};
    bool fUBpTypesMatch[MAX_NUM_TABLE_DIMS] = {};
    SymbolicSize* fMaxIndexConsts[MAX_NUM_TABLE_DIMS] = {};
    SymbolicSize* fDimsizesConsts[MAX_NUM_TABLE_DIMS] = {};
    Var* fPrevIndicesVars[MAX_NUM_TABLE_DIMS] = {};
    bool fIsEvenspacing[MAX_NUM_TABLE_DIMS] = {};
    bool fHasPower2EvenSpacing[MAX_NUM_TABLE_DIMS] = {};
    int fLog2Evenspacing[MAX_NUM_TABLE_DIMS] = {};
    int fOutputModes[MAX_NUM_TABLE_DIMS] = {};
    bool fUIsScalar[MAX_NUM_TABLE_DIMS] = {};
    bool fOriginalUsIsScalar[MAX_NUM_TABLE_DIMS] = {};
    Var* fUVars[MAX_NUM_TABLE_DIMS] = {};
    Var* fBpVars[MAX_NUM_TABLE_DIMS] = {};
    Expr* fBpSpacingExprs[MAX_NUM_TABLE_DIMS] = {};
    Var* fBpSpacePower2Vars[MAX_NUM_TABLE_DIMS] = {};
    // The variables of the lowering: "u%d" working inputs, "maxIndex%d" locals.
    Var* fWorkingUVars[MAX_NUM_TABLE_DIMS] = {};
    Var* fMaxIndexVars[MAX_NUM_TABLE_DIMS] = {};

    Type* fIndexType = nullptr;
    Type* fFracType = nullptr;
    Type* fTableType = nullptr;
    Type* fYType = nullptr;
    Type* fYComplexType = nullptr;
    Type* fMaxIndexType = nullptr;
    Type* fDimsizesType = nullptr;
    Type* fPrevIndexType = nullptr;
    Type* fFracContainerType = nullptr;
    Type* fYContainerType = nullptr;
    Type* fTableContainerType = nullptr;
    fxpDataTypeProp fFxpDtpFraction;
    fxpDataTypeProp fFxpDtpMaxIndex;
    fxpDataTypeProp fFxpDtpDimSize;
    fxpDataTypeProp fFxpDtpIndex;
    fxpDataTypeProp fFxpDtpPrevIndex;
    fxpDataTypeProp fFxpDtpOutput;
    fxpDataTypeProp fFxpDtpTable;
    Type* fDifferenceType = nullptr;
    Type* fIntermediateType = nullptr;
    Type* fInterDiffType = nullptr;

    uint32_t fSearchMethod = 0;
    uint32_t fInterpMethod = 0;
    int fExtrapMethod = 0;
    int fRndMeth = 0;
    int fSaturateOnIntegerOverflow = 0;
    int fLinterpHow = 0;
    int fInterLinterpHow = 0;
    Expr* fSearchMethodConst = nullptr;
    Expr* fRndMethConst = nullptr;
    Expr* fOverflowConst = nullptr;
    Expr* fLinterpHowConst = nullptr;
    Expr* fInterLinterpHowConst = nullptr;

    bool fEvenSpacingFormat = false;
    bool fEveryDimPower2Spaced = false;
    bool fTunableTableSize = false;
    bool fOneInputPort = false;
    bool fUsePrevIndex = false;
    Const* fUsePrevIndexConst = nullptr;
    bool fMultiplePrevIndices = false;
    bool fComplexTable = false;
    bool fIndexingMode = false;
    bool fCheckRangeInCode = false;
    bool fInlineFunction = false;
    bool fPackedNameValid = false;
    bool fRoundingMatters = true;
    bool fIndexOnly = false;
    bool fCanUseMaxIndexValue = true;
    bool fCanUseDimsizesValue = true;
    bool fHasScalarInput = false;
    bool fHasVectorInput = false;
    bool fMixedScalarInputs = false;

    // The modes the names, comments and prelookup parameters are built from.
    MathModes fNamingMathModes{OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false};

    // The variables of the lowering.
    Var* fYVar = nullptr;
    Var* fTableVar = nullptr;
    Var* fMaxIndexVar = nullptr;
    Var* fDimsizesVar = nullptr;
    Var* fPreviousIndexVar = nullptr;
    Var* fPrevIndexUtilVar = nullptr;
    Var* fDimsizesUtilVar = nullptr;
    Var* fScalarizationLoopUtilVar = nullptr;
    ForEntryStmt* fLoopStmt = nullptr;
    Var* fBpIdx = nullptr;
    Var* fFrac = nullptr;
    Var* fBpIndices = nullptr;
    Var* fFractions = nullptr;
    // The long name, kept for the utility function's body options and the comment.
    std::string fLongName;
};

}  // namespace CG
