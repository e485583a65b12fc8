// The n-D lookup lowerer: reading the call, the inline decision, the inline and the utility form
// with the prelookup and interpolation calls they write, and finishing; the testing hook.
#include "lookup/cg_lookupnd.hpp"

#include <cstring>

#include "facade/checks.hpp"
#include "facade/loweringswitches.hpp"
#include "fxp/fxpTypeRules.hpp"
#include "lookup/bitpacker.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/SourceLoc.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/Tags.hpp"
#include "qxir/Type.hpp"

namespace {

// Replaces an n-D lookup call by one prelookup call for each dimension and one interpolation call,
// either in place or inside a utility function. lower() has mInitFromCallExpr copy the inputs and
// the record into members and settle the inline decision; inlineForm or utilityForm then builds
// the body, and finish puts it where the call's statement stood. Both forms share prelookupS and
// interpolationS, which pass indices and fractions through the locals of makeIndexLocals, so these
// must be made first. mGenerateUtilFcnName derives a long text name and a packed one from the same
// members.
void noHookCallback(BxSwitch& /*aSwitch*/) {}

// While this hook is on, utilityForm skips the search for a fitting registered function and builds
// a new one for the call.
BxTestingHook sanityChecker("KMZCGUtilFunctionSanityChecker", "Enables sanity checker for lookupnd using checksum",
                            "lookup/cg_lookupnd", "Braxel Blocks", 0, &noHookCallback);

}  // namespace

BxTestingHook* const BXFEAT_KMZCGUtilFunctionSanityChecker = &sanityChecker;

namespace CG {

CGLookupndLower::~CGLookupndLower() = default;

CallExpr* CGLookupndLower::lookupndLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return CallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

// The flag that picks the name is settled by mGenerateUtilFcnName, so ask for the name after that
// method has run.
const char* CGLookupndLower::getUtilityFcnName() const { return selectUtilityFcnName(mUseAltUtilityFcnName); }

// ---- Record values ----

int CGLookupndLower::internalI(const char* aKey) const
{
    return fAlgInfo->internals().getValueI(fAlgInfo->getAInterIdx(aKey));
}

Var* CGLookupndLower::internalV(const char* aKey) const
{
    return fAlgInfo->internals().getValueV(fAlgInfo->getAInterIdx(aKey));
}

SymbolicSize* CGLookupndLower::internalS(const char* aKey) const
{
    return fAlgInfo->internals().getValueS(fAlgInfo->getAInterIdx(aKey));
}

// Dimensions count from 0 in the record's keys: keyOf("maxIndexConst", 2) gives "maxIndexConst2".
std::string CGLookupndLower::keyOf(const char* aKey, uint32_t aDim) { return aKey + std::to_string(aDim); }

Expr* CGLookupndLower::sizePlusOneE(SymbolicSize* aSize)
{
    // Turns a highest index into a number of points: 9 gives 10. A missing size counts as a single
    // point. The sum is taken before the narrowing to 32 bits.
    return uint32E(static_cast<uint32_t>(aSize != nullptr ? aSize->toInt64() + 1 : 1));
}

Type* CGLookupndLower::matrixTypeOf(Var* aVar)
{
    Type* type = aVar->type();
    // One pointer level is removed, so a table held directly and a table reached through a pointer
    // give the same matrix type.
    return PointerType::isa(type) ? PointerType::cast(type)->pointee() : type;
}

Expr* CGLookupndLower::matrixAddressE(Var* aVar)
{
    // The value of a pointer variable is already the matrix address, while a matrix variable has
    // to be named by its own address. Callers that need the matrix itself dereference the result
    // once more.
    return PointerType::isa(aVar->type()) ? derefE(aVar) : varE(aVar);
}

// ---- Reading the call ----

bool CGLookupndLower::mInitFromCallExpr()
{
    // The inputs are consumed in a fixed order through idx: n lookup values, n breakpoint inputs
    // (each followed by its spacing in the even-spacing format), the table, n further inputs, and
    // the output variable. For n = 2 that is 2 + 2 + 1 + 2 + 1 = 8 inputs, or 10 with spacings. A
    // reading step moved to another place would take the wrong input.
    CallExpr* lookupndLowerFcnCallExpr = this->lookupndLowerFcnCallExpr();
    if (lookupndLowerFcnCallExpr == nullptr) {
        return false;
    }
    fAlgInfo = getAlgorithmInfo(lookupndLowerFcnCallExpr->calleeFcn());
    ALG_CHECK_OR_RETURN(fAlgInfo != nullptr, "aAlgFcnInfo != 0", false);
    int numDims = fAlgInfo->getNumDims();
    // Per-dimension arrays in this code, such as those of the name builder, have
    // MAX_NUM_TABLE_DIMS entries, so n is bounded before it is used as a loop limit.
    ALG_CHECK_OR_RETURN(numDims >= 0 && numDims <= MAX_NUM_TABLE_DIMS, "getNumDims() <= MAX_NUM_TABLE_DIMS", false);
    fNumDims = static_cast<uint32_t>(numDims);
    const uint32_t n = fNumDims;
    unsigned idx = 0;
    // The position advances even if the input is not a variable. The null result then fails the
    // check that follows each use.
    auto nextVar = [&]() -> Var* {
        Expr* input = lookupndLowerFcnCallExpr->input(idx++);
        return input != nullptr && VarExpr::isa(input) ? input->var() : nullptr;
    };

    for (uint32_t i = 0; i < n; ++i) {
        fUVars[i] = nextVar();
        ALG_CHECK_OR_RETURN(fUVars[i] != nullptr, "the inputs of an n-D lookup call are variables", false);
    }
    fEvenSpacingFormat = internalI("evenSpacingFormat") != 0;
    for (uint32_t i = 0; i < n; ++i) {
        fBpVars[i] = nextVar();
        ALG_CHECK_OR_RETURN(fBpVars[i] != nullptr, "the inputs of an n-D lookup call are variables", false);
        // In the even-spacing format a breakpoint input is a single number, the first breakpoint,
        // and its spacing follows as an input of its own. In the other format it is a whole
        // vector, so the number type is that of its elements.
        if (fEvenSpacingFormat) {
            fBpTypes[i] = fBpVars[i]->type();
            ALG_CHECK_OR_RETURN(isNumeric(fBpTypes[i]), "isNumeric(fBpTypes[i])", false);
            fBpSpacingExprs[i] = lookupndLowerFcnCallExpr->input(idx++);
            ALG_CHECK_OR_RETURN(fBpSpacingExprs[i] != nullptr,
                                "idx == lookupndLowerFcnCallExpr->numInputs()", false);
        } else {
            ALG_CHECK_OR_RETURN(StaticMatrixType::isa(matrixTypeOf(fBpVars[i])), "StaticMatrixType::isa(fBpTypes[i])",
                                false);
            fBpTypes[i] = baseT(matrixTypeOf(fBpVars[i]));
            ALG_CHECK_OR_RETURN(isNumeric(fBpTypes[i]), "isNumeric(fBpTypes[i])", false);
        }
        fFxpDtpBps[i] = fxpDtProp(fBpTypes[i]);
        fBpContainerTypes[i] = containerT(fFxpDtpBps[i]);
    }
    fEveryDimPower2Spaced = internalI("isEveryDimPower2Spaced") != 0;
    if (fEveryDimPower2Spaced && fEvenSpacingFormat) {
        for (uint32_t i = 0; i < n; ++i) {
            fBpSpacePower2Vars[i] = internalV(keyOf("bpSpaceEveryDimPower2Spaced", i).c_str());
        }
    }

    // With a tunable table size the maximum indices and dimension sizes are read from variables
    // under other keys. The variable is then required even for one dimension, where a fixed size
    // gets by with the constants of the record.
    fTunableTableSize = internalI("aSupportTunableTableSize") != 0;
    fMaxIndexVar = internalV(fTunableTableSize ? "tunableMaxIndexVar" : "maxIndexVar");
    // The type is a scalar for a tunable 1-D table and an n-element matrix from two dimensions on.
    // For a fixed 1-D table it stays null here; the consistency step near the end relies on that
    // and fills in the index type.
    if (n >= 2 || fTunableTableSize) {
        ALG_CHECK_OR_RETURN(fMaxIndexVar != nullptr, "fMaxIndexType != 0", false);
        fMaxIndexType = fMaxIndexVar->type();
        if (n >= 2) {
            ALG_CHECK_OR_RETURN(StaticMatrixType::isa(fMaxIndexType), "StaticMatrixType::isa(fMaxIndexType)", false);
            ALG_CHECK_OR_RETURN(static_cast<int>(MatrixType::cast(fMaxIndexType)->numElements()) == static_cast<int>(n),
                                "StaticMatrixType::cast(fMaxIndexType)->numElements().toInt() == (int)getNumDims()",
                                false);
            fMaxIndexType = baseT(fMaxIndexType);
        }
        ALG_CHECK_OR_RETURN(isNumeric(fMaxIndexType), "isNumeric(fMaxIndexType)", false);
        fFxpDtpMaxIndex = fxpDtProp(fMaxIndexType);
    }
    for (uint32_t i = 0; i < n; ++i) {
        fMaxIndexConsts[i] = internalS(keyOf("maxIndexConst", i).c_str());
    }
    fDimsizesVar = internalV(fTunableTableSize ? "tunableDimSizesVar" : "dimsizesVar");
    // Dimension sizes are needed as a matrix from three dimensions on. A fixed 2-D table manages
    // with a constant, so its type also stays null until the consistency step.
    if (n >= 3 || fTunableTableSize) {
        ALG_CHECK_OR_RETURN(fDimsizesVar != nullptr, "fDimsizesType != 0", false);
        fDimsizesType = fDimsizesVar->type();
        if (n >= 3) {
            ALG_CHECK_OR_RETURN(StaticMatrixType::isa(fDimsizesType), "StaticMatrixType::isa(fDimsizesType)", false);
            ALG_CHECK_OR_RETURN(static_cast<int>(MatrixType::cast(fDimsizesType)->numElements()) == static_cast<int>(n),
                                "StaticMatrixType::cast(fDimsizesType)->numElements().toInt() == (int)getNumDims()",
                                false);
            fDimsizesType = baseT(fDimsizesType);
        }
        ALG_CHECK_OR_RETURN(isNumeric(fDimsizesType), "isNumeric(fDimsizesType)", false);
        fFxpDtpDimSize = fxpDtProp(fDimsizesType);
    }
    for (uint32_t i = 0; i < n; ++i) {
        fDimsizesConsts[i] = internalS(keyOf("dimsizesConst", i).c_str());
    }

    fOneInputPort = internalI("aUseOneInputPortForAllInputData") != 0;
    for (uint32_t i = 0; i < n; ++i) {
        // With a single input port all lookup values are elements of the first input, so that
        // input supplies the type of every dimension.
        Type* uType = (fOneInputPort ? fUVars[0] : fUVars[i])->type();
        fUTypes[i] = StaticMatrixType::isa(uType) ? baseT(uType) : uType;
        ALG_CHECK_OR_RETURN(isNumeric(fUTypes[i]), "isNumeric(fUTypes[i])", false);
        fFxpDtpUs[i] = fxpDtProp(fUTypes[i]);
        fUContainerTypes[i] = containerT(fFxpDtpUs[i]);
        // The match is kept for each dimension because the utility function passes a matching pair
        // of input and breakpoints in container types. utilityFcnSignature and mCreateBpInputs
        // both read this flag.
        fUBpTypesMatch[i] = typesMatch(fUTypes[i], fBpTypes[i]);
    }

    mInitPrevIndex();
    fPreviousIndexVar = internalV("PreviousIndexVar");
    for (uint32_t i = 0; i < n; ++i) {
        fPrevIndicesVars[i] = internalV(keyOf("prevIndicesVars", i).c_str());
    }
    if (fUsePrevIndex) {
        // The previous indices lie either in one variable or in one variable for each dimension.
        // In the second case the first variable stands for the type of all.
        Var* prev = fMultiplePrevIndices ? fPrevIndicesVars[0] : fPreviousIndexVar;
        fPrevIndexType = prev != nullptr ? prev->type() : nullptr;
        ALG_CHECK_OR_RETURN(StaticMatrixType::isa(fPrevIndexType) || NumericType::isa(fPrevIndexType),
                            "StaticMatrixType::isa(fPrevIndexType) || NumericType::isa(fPrevIndexType)", false);
        if (StaticMatrixType::isa(fPrevIndexType)) {
            fPrevIndexType = baseT(fPrevIndexType);
        }
        ALG_CHECK_OR_RETURN(NumericType::isa(fPrevIndexType), "NumericType::isa(fPrevIndexType)", false);
        fFxpDtpPrevIndex = fxpDtProp(fPrevIndexType);
    }

    // This must stay behind the breakpoint loop, since nextVar takes whatever input is next in
    // line. The record's complex flag and the table's element type have to agree; afterwards
    // fTableType is the real base type, and complexness lives in fComplexTable alone.
    fTableVar = nextVar();
    ALG_CHECK_OR_RETURN(fTableVar != nullptr, "the inputs of an n-D lookup call are variables", false);
    fComplexTable = internalI("cgComplexTable") != 0;
    fTableType = matrixTypeOf(fTableVar);
    ALG_CHECK_OR_RETURN(StaticMatrixType::isa(fTableType), "StaticMatrixType::isa(fTableType)", false);
    fTableType = MatrixType::cast(fTableType)->elementType();
    ALG_CHECK_OR_RETURN(ComplexType::isa(fTableType) || isNumeric(fTableType),
                        "ComplexType::isa(fTableType) || isNumeric(fTableType)", false);
    if (ComplexType::isa(fTableType)) {
        ALG_CHECK_OR_RETURN(fComplexTable, "fComplexTable", false);
        fTableType = baseT(fTableType);
    } else {
        ALG_CHECK_OR_RETURN(!fComplexTable, "!fComplexTable", false);
    }
    ALG_CHECK_OR_RETURN(isNumeric(fTableType), "isNumeric(fTableType)", false);
    fFxpDtpTable = fxpDtProp(fTableType);
    fTableContainerType = containerT(fFxpDtpTable);

    // The further inputs are read past.
    idx += n;
    fYVar = nextVar();
    ALG_CHECK_OR_RETURN(fYVar != nullptr, "the inputs of an n-D lookup call are variables", false);
    fYType = fYVar->type();
    if (StaticMatrixType::isa(fYType)) {
        fYType = baseT(fYType);
    }
    ALG_CHECK_OR_RETURN(ComplexType::isa(fYType) || isNumeric(fYType), "ComplexType::isa(fYType) || isNumeric(fYType)",
                        false);
    if (ComplexType::isa(fYType)) {
        ALG_CHECK_OR_RETURN(fComplexTable, "fComplexTable", false);
        // The complex type is kept aside before fYType is reduced to its real base, because the
        // checks and the type description that follow need a numeric type.
        fYComplexType = fYType;
        fYType = baseT(fYType);
    } else {
        ALG_CHECK_OR_RETURN(!fComplexTable, "!fComplexTable", false);
    }
    ALG_CHECK_OR_RETURN(isNumeric(fYType), "isNumeric(fYType)", false);
    fFxpDtpOutput = fxpDtProp(fYType);
    fYContainerType = containerT(fFxpDtpOutput);

    fSearchMethod = static_cast<uint32_t>(internalI("IndexSearchMethod"));
    fInterpMethod = static_cast<uint32_t>(internalI("InterpMethod"));
    fExtrapMethod = internalI("ExtrapMethod");
    fIndexingMode = internalI("IndexingMode") != 0;
    // Only clip and linear extrapolation have generated code downstream.
    ALG_CHECK_OR_RETURN(fExtrapMethod == LOOKUP_CLIP_EXTRP || fExtrapMethod == LOOKUP_LINEAR_EXTRP,
                        "invalid extrapolation method", false);
    fRndMeth = internalI("RndMeth");
    fRndMethConst = sint32E(fRndMeth);
    // The casts made with fMathModes take the rounding from the call but wrap on overflow. The
    // call's own overflow choice travels in fSaturateOnIntegerOverflow and, for the names, in
    // fNamingMathModes.
    fMathModes = MathModes(OVERFLOW_MODE_WRAP, CGFlags2MathModesRounding(fRndMeth), false, false);
    fSaturateOnIntegerOverflow = internalI("SaturateOnIntegerOverflow");
    fOverflowConst = sint32E(fSaturateOnIntegerOverflow);
    fInlineFunction = internalI("cgInlineFunction") != 0;

    bool allEvenspacing = true;
    for (uint32_t i = 0; i < n; ++i) {
        fIsEvenspacing[i] = internalI(keyOf("cgIsEvenspacing", i).c_str()) != 0;
        allEvenspacing = allEvenspacing && fIsEvenspacing[i];
    }
    // When all dimensions are evenly spaced the requested search is replaced by the even one. A
    // mixed call keeps its method: with binary search and one even dimension out of two,
    // fSearchMethod stays LOOKUP_BINARY_SEARCH. mGenerateUtilFcnName depends on this and rejects a
    // binary search whose dimensions are all even.
    if (allEvenspacing) {
        fSearchMethod = LOOKUP_EVEN_SEARCH;
    }
    fSearchMethodConst = sint32E(static_cast<int32_t>(fSearchMethod));
    for (uint32_t i = 0; i < n; ++i) {
        fHasPower2EvenSpacing[i] = internalI(keyOf("cgHasPower2EvenSpacing", i).c_str()) != 0;
        // A power-of-two spacing implies an even one. The name builder relies on this when it
        // attaches the exponent to a dimension.
        ALG_CHECK_OR_RETURN((fHasPower2EvenSpacing[i] && fIsEvenspacing[i]) || !fHasPower2EvenSpacing[i],
                            "(fHasPower2EvenSpacing[i] && fIsEvenspacing[i]) || !fHasPower2EvenSpacing[i]", false);
        fLog2Evenspacing[i] = internalI(keyOf("cgLog2Evenspacing", i).c_str());
        ALG_CHECK_OR_RETURN(fLog2Evenspacing[i] <= 128, "fLog2Evenspacing[i] <= 128", false);
        fOutputModes[i] = internalI(keyOf("cgOutputMode", i).c_str());
    }

    // The record has no entries for types as such: a type is given as the type of a variable. A
    // missing variable leaves the type null and fails the check.
    Var* indexVar = internalV("commonIndexTypeVar");
    fIndexType = indexVar != nullptr ? indexVar->type() : nullptr;
    ALG_CHECK_OR_RETURN(isNumeric(fIndexType), "isNumeric(fIndexType)", false);
    fFxpDtpIndex = fxpDtProp(fIndexType);
    Var* fracVar = internalV("commonFractionTypeVar");
    fFracType = fracVar != nullptr ? fracVar->type() : nullptr;
    ALG_CHECK_OR_RETURN(isNumeric(fFracType), "isNumeric(fFracType)", false);
    fFxpDtpFraction = fxpDtProp(fFracType);
    fFracContainerType = containerT(fFxpDtpFraction);

    Var* differenceVar = internalV("differenceVar");
    Var* intermediateVar = internalV("intermediateVar");
    Var* interDiffVar = internalV("interDiffVar");
    ALG_CHECK_OR_RETURN(differenceVar != nullptr && intermediateVar != nullptr && interDiffVar != nullptr,
                        "the difference, intermediate and inner-difference types are given", false);
    fDifferenceType = differenceVar->type();
    fIntermediateType = intermediateVar->type();
    fInterDiffType = interDiffVar->type();
    fLinterpHow = internalI("cgLinterpHow");
    fInterLinterpHow = internalI("cgInterLinterpHow");
    fLinterpHowConst = sint32E(fLinterpHow);
    fInterLinterpHowConst = sint32E(fInterLinterpHow);
    fCheckRangeInCode = internalI("cgCheckRangeInCode") != 0;

    ALG_CHECK_OR_RETURN(idx == lookupndLowerFcnCallExpr->numInputs(), "idx == lookupndLowerFcnCallExpr->numInputs()",
                        false);
    // Linear extrapolation can leave the range between two points, so with linear interpolation
    // the fraction and the output have to be floating-point here.
    if (fInterpMethod == LOOKUP_LINEAR_INTRP && fExtrapMethod == LOOKUP_LINEAR_EXTRP) {
        ALG_CHECK_OR_RETURN(isFloat(fFracType) && isFloat(fYType), "isFloat(fFracType) && isFloat(fYType)", false);
    }
    // After this step both types are non-null whatever the dimension count. Where a fixed table
    // has no variable for them, the index type takes their place, and so the comparison that
    // follows holds for these cases without a special branch.
    if (fTunableTableSize) {
        ALG_CHECK_OR_RETURN(fMaxIndexType != nullptr, "fMaxIndexType != 0", false);
        ALG_CHECK_OR_RETURN(fDimsizesType != nullptr, "fDimsizesType != 0", false);
    } else {
        if (n < 2) {
            ALG_CHECK_OR_RETURN(fMaxIndexType == nullptr, "fMaxIndexType == 0", false);
            fMaxIndexType = fIndexType;
        } else {
            ALG_CHECK_OR_RETURN(fMaxIndexType != nullptr, "fMaxIndexType != 0", false);
        }
        if (n < 3) {
            ALG_CHECK_OR_RETURN(fDimsizesType == nullptr, "fDimsizesType == 0", false);
            fDimsizesType = fIndexType;
        } else {
            ALG_CHECK_OR_RETURN(fDimsizesType != nullptr, "fDimsizesType != 0", false);
        }
    }
    // Index, previous index, maximum index and, from three dimensions on, dimension sizes share
    // one type. This lets the code below copy and pass indices between them without conversions.
    ALG_CHECK_OR_RETURN((!fUsePrevIndex || fIndexType->equals(fPrevIndexType)) && fIndexType->equals(fMaxIndexType) &&
                            (getNumDims() <= 2U || fIndexType->equals(fDimsizesType)),
                        "(!fUsePrevIndex || fIndexType->equals(fPrevIndexType)) && fIndexType->equals(fMaxIndexType) "
                        "&& (getNumDims() <= 2U ||fIndexType->equals(fDimsizesType))",
                        false);
    for (uint32_t i = 0; i < n; ++i) {
        // With equal biases the bias cancels when an input is compared with a breakpoint, and
        // their scalings alone remain to be matched. If one side is floating-point the rule is not
        // applied.
        if (!isFloat(fBpTypes[i]) && !isFloat(fUTypes[i])) {
            ALG_CHECK_OR_RETURN(fFxpDtpUs[i].getBias() == fFxpDtpBps[i].getBias(),
                                "fFxpDtpUs[i].getBias() == fFxpDtpBps[i].getBias()", false);
        }
    }

    // The naming modes differ from fMathModes in that they carry the call's overflow choice.
    // Portable wrapping keeps its own mode if the context enables it and one of the three types is
    // floating-point; otherwise it is named like plain wrapping, so calls that differ in nothing
    // else can share a function.
    fNamingMathModes = fMathModes;
    fNamingMathModes.setOverflowMode(CGFlags2MathModesOverflow(fSaturateOnIntegerOverflow));
    if (fNamingMathModes.getOverflowMode() == OVERFLOW_MODE_PORTWRAP) {
        bool someFloat = isFloat(fFracType) || isFloat(fIntermediateType) || isFloat(fDifferenceType);
        if (!(cg_c_cast_float2int_portable_wrapping_enabled(context()) && someFloat)) {
            fNamingMathModes.setOverflowMode(OVERFLOW_MODE_WRAP);
        }
    }

    setRoundingMatters(true);
    fIndexOnly = fxpDetermineLookupndIndexOnly(static_cast<int>(fInterpMethod), fExtrapMethod);
    // The alternative name is the starting choice. mGenerateUtilFcnName reads this flag and may
    // clear it, so it has to be set before that call.
    setUseAltUtilityFcnName(true);

    // The inline decision.
    fInlineFunction = fInlineFunction || mMustInline();
    // In one dimension, any method but linear interpolation is looked up in place.
    fInlineFunction = fInlineFunction || (n == 1 && fInterpMethod != LOOKUP_LINEAR_INTRP);
    // The name comes before mNameForcesInline, which reads the flags the name builder leaves
    // behind.
    if (!mGenerateUtilFcnName()) {
        return false;
    }
    if (mNameForcesInline()) {
        fInlineFunction = true;
    }
    // utilityForm accepts at most two dimensions, so larger tables must take the inline path.
    if (n >= 3) {
        fInlineFunction = true;
    }
    // The utility function has no spacing inputs: breakpoints given as first breakpoint and
    // spacing are always looked up inline.
    if (fEvenSpacingFormat) {
        fInlineFunction = true;
    }
    // Inside a scalarisation loop the previous indices of the element are entries of the
    // previous-index variable that the utility function's "prevIndex" input cannot address;
    // inline, each prelookup indexes them with the loop index itself.
    if (fUsePrevIndex && fAlgInfo->getHasBeenScalarized()) {
        fInlineFunction = true;
    }
    return true;
}

void CGLookupndLower::mInitPrevIndex()
{
    fUsePrevIndex = internalI("BeginIndexSearchUsingPreviousIndexResult") != 0;
    fUsePrevIndexConst = boolC(fUsePrevIndex);
    fMultiplePrevIndices = internalI("cgMultiplePrevIndexDworks") != 0;
}

bool CGLookupndLower::mMustInline()
{
    // Besides giving the answer, this fills the scalar and vector flags that inlineForm and the
    // prelookup record read. Elements of a single input port count as scalars.
    if (fOneInputPort) {
        for (uint32_t i = 0; i < fNumDims; ++i) {
            fUIsScalar[i] = true;
            fOriginalUsIsScalar[i] = true;
        }
        fMixedScalarInputs = false;
        fHasScalarInput = true;
        fHasVectorInput = false;
    } else {
        ALG_CHECK_OR_RETURN(fAlgInfo != nullptr, "aAlgFcnInfo != 0", true);
        fHasScalarInput = false;
        fHasVectorInput = false;
        fMixedScalarInputs = false;
        for (uint32_t i = 0; i < fNumDims; ++i) {
            bool v = internalI(keyOf("UsIsScalar", i).c_str()) != 0;
            fOriginalUsIsScalar[i] = v;
            // By the time of lowering each dimension is looked up one scalar at a time, so this
            // flag is true throughout. What the input was before scalarisation is kept in
            // fOriginalUsIsScalar, which decides whether its prelookup can leave the loop.
            fUIsScalar[i] = true;
            if (v) {
                fHasScalarInput = true;
            } else {
                fHasVectorInput = true;
            }
        }
        fMixedScalarInputs = fHasScalarInput && fHasVectorInput;
        // With scalar and vector inputs mixed, one shared previous-index variable is not accepted:
        // each dimension needs its own. The failed check answers true.
        if (fMixedScalarInputs && fUsePrevIndex) {
            ALG_CHECK_OR_RETURN(fMultiplePrevIndices, "fMultiplePrevIndices", true);
        }
    }
    // An even search computes its index from the spacing, and mixed inputs profit from moving the
    // scalar lookups out of the loop; both are done in place.
    return fSearchMethod == LOOKUP_EVEN_SEARCH || fMixedScalarInputs;
}

bool CGLookupndLower::mNameForcesInline()
{
    // True when the long name is the selected one and packing has failed. Example: with shared
    // utilities and an index type other than uint32, the name builder cannot pack the name, clears
    // the alternative-name flag, and the call goes inline.
    return !fInlineFunction && !mUseAltUtilityFcnName && !fPackedNameValid;
}

void CGLookupndLower::mMarkUtilFcn(Fcn* aFcn)
{
    if (fNumDims < 3 && !fInlineFunction) {
        aFcn->setFlags(128);
    }
}

bool CGLookupndLower::allUTypesFloat() const
{
    // Not the opposite of noUTypeFloat: for one double and one fixed-point input both answer
    // false, and without dimensions both answer true.
    for (uint32_t i = 0; i < fNumDims; ++i) {
        if (!isFloat(fUTypes[i])) {
            return false;
        }
    }
    return true;
}

bool CGLookupndLower::noUTypeFloat() const
{
    for (uint32_t i = 0; i < fNumDims; ++i) {
        if (isFloat(fUTypes[i])) {
            return false;
        }
    }
    return true;
}

// ---- Lowering ----

void CGLookupndLower::lower()
{
    // Nothing has been put in place of the call up to this point, so giving up here keeps its
    // statement.
    if (!mInitFromCallExpr()) {
        return;
    }
    ALG_CHECK_OR_RETURN(fAlgInfo != nullptr, "aAlgFcnInfo != 0", );
    fLoopStmt = nullptr;
    fScalarizationLoopUtilVar = nullptr;
    // A scalarised call handles one element for each pass of its enclosing loop, and the loop's
    // index variable selects that element. Without the loop there would be no element index, so a
    // missing loop ends the lowering.
    if (fAlgInfo->getHasBeenScalarized()) {
        fLoopStmt = getEnclosingForLoop(lookupndLowerFcnCallExpr());
        ALG_CHECK_OR_RETURN(fLoopStmt != 0, "aForLoopStmt != 0", );
        fScalarizationLoopUtilVar = fLoopStmt->indexVar();
        ALG_CHECK_OR_RETURN(fScalarizationLoopUtilVar != 0, "fScalarizationLoopUtilVar != 0", );
    }
    // utilityForm does not fill the pre-region. finish and mFinalizeRegion accept the null.
    Region* preRegion = nullptr;
    Region* bodyRegion = nullptr;
    bool built = fInlineFunction ? inlineForm(preRegion, bodyRegion) : utilityForm(bodyRegion);
    if (built) {
        finish(preRegion, bodyRegion);
    }
}

void CGLookupndLower::makeIndexLocals()
{
    fBpIdx = localV(fIndexType, "bpIdx");
    fFrac = localV(fFracType, "frac");
    // For one dimension the vectors are the scalars themselves. The prelookup then writes straight
    // into what the interpolation reads, and dimensionR needs no copy.
    if (fNumDims != 1) {
        fBpIndices = localV(staticMatrixT(fIndexType, {fNumDims}), "bpIndices");
        fFractions = localV(staticMatrixT(fFracType, {fNumDims}), "fractions");
    } else {
        fBpIndices = fBpIdx;
        fFractions = fFrac;
    }
}

bool CGLookupndLower::inlineForm(Region*& aPreRegion, Region*& aBodyRegion)
{
    const uint32_t n = fNumDims;
    // For a fixed size the generated code may use the maximum indices and sizes known from the
    // record. A tunable size can change at run time, so there the variables must be read.
    fCanUseMaxIndexValue = !fTunableTableSize;
    fCanUseDimsizesValue = !fTunableTableSize;
    Var* loopVar = fScalarizationLoopUtilVar;
    aPreRegion = basicBlockR();
    aBodyRegion = basicBlockR();

    for (uint32_t i = 0; i < n; ++i) {
        // A single input port gets a local for each dimension, which the loop below fills with
        // element i. Otherwise the input variable serves as the working variable.
        fWorkingUVars[i] = fOneInputPort ? localV(fUTypes[i], ("u" + std::to_string(i)).c_str()) : fUVars[i];
        if (fEvenSpacingFormat && fEveryDimPower2Spaced) {
            ALG_CHECK_OR_RETURN(fBpSpacePower2Vars[i] != nullptr, "the power-of-two spacing variable is given", false);
            // The spacing given by the call is replaced by the value of the power-of-two spacing
            // variable. prelookupS must therefore run after this loop.
            fBpSpacingExprs[i] = derefE(fBpSpacePower2Vars[i]);
        }
    }
    // Three cases: a placeholder when previous indices are off, the shared variable when there is
    // one, and null when each dimension has its own, which prelookupS then hands over through
    // "PrevIndexUtilVars".
    if (!fUsePrevIndex) {
        fPrevIndexUtilVar = localV(uint32T(), "dummyVar");
    } else if (!fMultiplePrevIndices) {
        fPrevIndexUtilVar = fPreviousIndexVar;
    } else {
        fPrevIndexUtilVar = nullptr;
    }
    ALG_CHECK_OR_RETURN(n < 2 || fMaxIndexVar != nullptr, "fMaxIndexType != 0", false);
    if (n == 1) {
        fMaxIndexVars[0] = fMaxIndexVar;
    } else {
        // The prelookup of a dimension takes its maximum index as a scalar variable. The copies go
        // into the pre-region, so in a scalarisation loop they run once, ahead of the first pass.
        for (uint32_t i = 0; i < n; ++i) {
            fMaxIndexVars[i] = localV(fMaxIndexType, ("maxIndex" + std::to_string(i)).c_str());
            aPreRegion->append(assignS(fMaxIndexVars[i], varElementE(fMaxIndexVar, i)));
        }
    }
    fDimsizesUtilVar = fDimsizesVar;
    // initUnusedFraction writes fFrac, so the locals come first.
    makeIndexLocals();
    initUnusedFraction(aPreRegion);

    for (uint32_t i = 0; i < n; ++i) {
        // A prelookup that reads the previous index of its element stays in the loop, where the
        // loop index it reads is set.
        bool hoisted = fOriginalUsIsScalar[i] && !(fUsePrevIndex && fLoopStmt != nullptr);
        // Example without previous indices: in a loop over 8 elements, an input that was scalar is
        // looked up once before the loop, while an input that was a vector is looked up in each of
        // the 8 passes.
        Region* target = hoisted ? aPreRegion : aBodyRegion;
        if (fOneInputPort) {
            target->append(assignS(fWorkingUVars[i], varElementE(fUVars[0], i)));
        } else if (!hoisted) {
            target->append(assignS(fWorkingUVars[i], derefE(fUVars[i])));
        }
        Region* dim = dimensionR(i, fWorkingUVars[i], fScalarizationLoopUtilVar);
        if (dim == nullptr) {
            return false;
        }
        target->append(dim);
    }
    // The interpolation writes element loopUtilVar of y: y itself for a scalar, else the
    // element of the scalarisation loop.
    Var* loopUtilVar = localV(uint32T(), "loopUtilVar");
    // The element index is widened or narrowed to uint32 with wrapping and floor. Outside a loop
    // it is 0.
    aBodyRegion->append(assignS(loopUtilVar, loopVar != nullptr ? castE(derefE(loopVar), uint32T(), &fMathModes) : uint32E(0)));
    SeseStmt* interp = interpolationS(fYVar, fMaxIndexVar, loopUtilVar);
    if (interp == nullptr) {
        return false;
    }
    // The interpolation comes last because it reads the indices and fractions of all dimensions.
    aBodyRegion->append(interp);
    return true;
}

void CGLookupndLower::initUnusedFraction(Region* aRegion)
{
    // A prelookup that answers only the index leaves "frac" unwritten, while the fraction
    // vector still copies it: it reads 0.
    if (fIndexOnly) {
        aRegion->append(assignS(fFrac, numericConstE(fFracType, 0.0)));
    }
}

Region* CGLookupndLower::dimensionR(uint32_t aDim, Var* aWorkingU, Var* aLoopUtilVar)
{
    SeseStmt* call = prelookupS(aDim, aWorkingU, aLoopUtilVar);
    if (call == nullptr) {
        return nullptr;
    }
    Region* r = basicBlockR(call);
    // All dimensions share the two locals "bpIdx" and "frac". Their values have to be saved in the
    // vectors right after the call, before the prelookup of the next dimension overwrites them.
    if (fNumDims != 1) {
        r->append(assignS(varElementRefE(fFractions, uint32E(aDim)), derefE(fFrac)));
        r->append(assignS(varElementRefE(fBpIndices, uint32E(aDim)), derefE(fBpIdx)));
    }
    return r;
}

namespace {

const char* searchMethodParameter(uint32_t aMethod)
{
    // These texts go into the prelookup's record as parameter values. They differ from the words
    // of searchMethodName, which appear in the function comment, so the two sets are not
    // interchangeable.
    switch (aMethod) {
    case LOOKUP_EVEN_SEARCH: return "Evenly spaced points";
    case LOOKUP_LINEAR_SEARCH: return "Linear search";
    default:
        ALG_CHECK_OR_RETURN(aMethod == LOOKUP_BINARY_SEARCH, "fSearchMethod == LOOKUP_BINARY_SEARCH", nullptr);
        return "Binary search";
    }
}

const char* extrapMethodParameter(int aMethod)
{
    switch (aMethod) {
    case LOOKUP_CLIP_EXTRP: return "Clip";
    case LOOKUP_LINEAR_EXTRP: return "Linear";
    default:
        ALG_CHECK_OR_RETURN(aMethod == 2, "fExtrapMethod == LOOKUP_CUBICSPLINE_EXTRP", nullptr);
        return "Cubic spline";
    }
}

const char* roundingParameter(int aMode)
{
    // The rounding mode is the array index, so the order of the words must follow the numeric
    // values of the modes.
    static const char* const names[] = {"Zero", "Nearest", "Ceiling", "Floor", "Simplest", "Round", "Convergent"};
    ALG_CHECK_OR_RETURN(aMode >= 0 && aMode < 7, "fNamingMathModes.roundingMode() == FXP_ROUND_SIMPLEST", nullptr);
    return names[aMode];
}

}  // namespace

// Builds the statement that computes "bpIdx" and "frac" for one dimension. The inputs are the
// lookup value, the breakpoints and the number of points, with the spacing in third place in the
// even-spacing format; other settings travel in the record. aLoopUtilVar is null inside a utility
// function, which handles one element at a time. Null comes back when a method or rounding mode
// has no parameter text.
SeseStmt* CGLookupndLower::prelookupS(uint32_t aDim, Var* aWorkingU, Var* aLoopUtilVar)
{
    const uint32_t i = aDim;
    std::vector<Expr*> inputs;
    inputs.push_back(derefE(aWorkingU));
    // While a utility function's body is being built, fBpVars holds its parameters, so it is the
    // parameter that gets marked there.
    fBpVars[i]->setReadOnly(true);
    if (fEvenSpacingFormat) {
        inputs.push_back(derefE(fBpVars[i]));
        Expr* spacing = fBpSpacingExprs[i];
        // An expression node has one place in a tree. The spacing taken from the call still
        // belongs to that call and is cloned, while a dereference built by inlineForm has no
        // parent yet and can be used directly.
        inputs.push_back(spacing->isAttached() || spacing->parent() != nullptr ? spacing->clone() : spacing);
    } else {
        inputs.push_back(matrixAddressE(fBpVars[i]));
    }
    inputs.push_back(sizePlusOneE(fMaxIndexConsts[i]));
    std::vector<Type*> inTypes;
    // The types are read from the finished expressions, so the list cannot drift from the inputs
    // when an input is added above.
    for (Expr* e : inputs) {
        inTypes.push_back(e->type());
    }
    const char* searchName = searchMethodParameter(fSearchMethod);
    const char* extrapName = extrapMethodParameter(fExtrapMethod);
    const char* roundingName = roundingParameter(fNamingMathModes.getRoundingMode());
    if (searchName == nullptr || extrapName == nullptr || roundingName == nullptr) {
        return nullptr;
    }
    CG_Ctx* ctx = context();
    auto key = [&](const char* aKey) { return ctx->intern(aKey); };
    AlgorithmFcnInfo record(nullptr, 0, static_cast<uint32_t>(-1), -1);
    record.setNumDims(-1);
    // A power-of-two spacing serves only the even search, which is the search of every
    // dimension or of none.
    int power2 = fSearchMethod == LOOKUP_EVEN_SEARCH && fHasPower2EvenSpacing[i] ? 1 : 0;
    record.setInternals({
        {key("PreLookupBlock"), 0},
        {key("MultiplePrevIndices"), fMultiplePrevIndices ? 1 : 0},
        {key("UIsScalar"), fUIsScalar[i] ? 1 : 0},
        {key("PrevIndexUtilVars"), fMultiplePrevIndices ? fPrevIndicesVars[i] : static_cast<Var*>(nullptr)},
        {key("LoopUtilVar"), aLoopUtilVar},
        {key("PrevIndexUtilVar"), fPrevIndexUtilVar},
        {key("Idx"), static_cast<int32_t>(i)},
        {key("IndexSearchMethod"), static_cast<int32_t>(fSearchMethod)},
        {key("cgRndMeth"), fRndMeth},
        {key("cgOverflowMode"), fSaturateOnIntegerOverflow},
        {key("BeginIndexSearchUsingPreviousIndexResult"), fUsePrevIndex ? 1 : 0},
        {key("OutputOnlyTheIndex"), fIndexOnly ? 1 : 0},
        {key("ExtrapMethod"), fExtrapMethod},
        {key("cgIndexingMode"), fIndexingMode ? 1 : 0},
        {key("cgHasPower2EvenSpacing"), power2},
        {key("cgLog2Evenspacing"), fLog2Evenspacing[i]},
        {key("cgOutputMode"), fOutputModes[i]},
        {key("cgInputCanBeOOR"), fCheckRangeInCode ? 1 : 0},
        {key("cgInterpMeth"), static_cast<int32_t>(fInterpMethod)},
        {key("cgUseMaxIndexValue"), fCanUseMaxIndexValue ? 1 : 0},
        {key("cgmaxIndexConst"), fMaxIndexConsts[i]},
        {key("cgmaxIndexVar"), fMaxIndexVars[i]},
        {key("cgNumDims"), static_cast<int32_t>(fNumDims)},
        {key("cgInlineFunction"), fInlineFunction ? 1 : 0},
        {key("cgOriginalUsIsScalar"), fOriginalUsIsScalar[i] ? 1 : 0},
        {key("cgInputHasScalarBeforeScalarization"), fHasScalarInput ? 1 : 0},
        {key("cgInputHasVectorBeforeScalarization"), fHasVectorInput ? 1 : 0},
        {key("evenSpacingFormat"), fEvenSpacingFormat ? 1 : 0},
    });
    // Some settings are given a second time as texts and must change together with the internals.
    // Two are reversed: "UseLastBreakpoint" is "on" when fIndexingMode is false, and
    // "RemoveProtectionInput" is "on" when fCheckRangeInCode is false.
    record.setParameters({
        {key("IndexSearchMethod"), key(searchName)},
        {key("BeginIndexSearchUsingPreviousIndexResult"), key(fUsePrevIndex ? "on" : "off")},
        {key("ExtrapMethod"), key(extrapName)},
        {key("UseLastBreakpoint"), key(fIndexingMode ? "off" : "on")},
        {key("RemoveProtectionInput"), key(fCheckRangeInCode ? "off" : "on")},
        {key("cgRndMeth"), key(roundingName)},
    });
    // The order of the outputs follows the list of result types in the call below: index first,
    // then fraction.
    std::vector<Var*> outputs = {fBpIdx, fFrac};
    AbstractCallExpr* call =
        getIntrinsicFcnCall(PRELOOKUP_FCN, inTypes, {fIndexType, fFracType}, inputs, nullptr, &record, &outputs);
    ALG_REQUIRE_TEXT(call != nullptr, "the prelookup call is built");
    return exprS(call);
}

// Builds "output = interpolation(...)" from what the prelookups left in fBpIndices and fFractions.
// The inputs are an index and a fraction for each dimension, then the table, then the number of
// points of each dimension. For n = 2 these are index 0, fraction 0, index 1, fraction 1, table,
// points 0, points 1, or 3 * 2 + 1 = 7 inputs.
SeseStmt* CGLookupndLower::interpolationS(Var* aOutput, Var* aMaxIndexVar, Var* aLoopVar)
{
    const uint32_t n = fNumDims;
    static const AlgorithmIntrinsic byDims[] = {INTERP_1D, INTERP_2D, INTERP_3D, INTERP_4D, INTERP_5D};
    // One to five dimensions have an intrinsic each, and 6 or more share INTERP_ND. Zero
    // dimensions give -1 and fail the requirement that follows.
    int aIntrinsic = n >= 1 ? (n <= 5 ? static_cast<int>(byDims[n - 1]) : static_cast<int>(INTERP_ND)) : -1;
    ALG_REQUIRE_TEXT(aIntrinsic != -1, "aIntrinsic != -1");
    ALG_REQUIRE_TEXT(fAlgInfo != nullptr, "algInfo != 0");
    std::vector<Expr*> inputs;
    for (uint32_t i = 0; i < n; ++i) {
        inputs.push_back(varElementE(fBpIndices, i));
        inputs.push_back(varElementE(fFractions, i));
    }
    inputs.push_back(derefE(matrixAddressE(fTableVar)));
    for (uint32_t i = 0; i < n; ++i) {
        inputs.push_back(sizePlusOneE(fMaxIndexConsts[i]));
    }
    std::vector<Type*> inTypes;
    for (Expr* e : inputs) {
        inTypes.push_back(e->type());
    }
    // For a vector output the call returns one element; the assignment at the end stores it at
    // aLoopVar.
    Type* outType = StaticMatrixType::isa(aOutput->type()) ? baseT(aOutput->type()) : aOutput->type();

    CG_Ctx* ctx = context();
    auto key = [&](const std::string& aKey) { return ctx->intern(aKey); };
    Var* dummyVar = localV(doubleT(), "dummyVar");
    // The indices and fractions are already of the index and fraction types: the types the
    // interpolation's clipping casts them to are those, not double (which would not fit
    // "bpIndices" and "fractions" of other types).
    Var* commonIndexVar = fIndexType == doubleT() ? dummyVar : localV(fIndexType, "dummyIndex");
    Var* commonFractionVar = fFracType == doubleT() ? dummyVar : localV(fFracType, "dummyFraction");
    // The prelookup receives the real method through "cgInterpMeth". The interpolation is told
    // flat for the above and nearest methods, so it takes the table value at the index it is
    // given.
    uint32_t interp = fInterpMethod == LOOKUP_ABOVE_INTRP || fInterpMethod == LOOKUP_NEAREST_INTRP ? LOOKUP_FLAT_INTRP
                                                                                                 : fInterpMethod;
    // The locals with "dummy" names are there for their types: the record names a type through a
    // variable, just as mInitFromCallExpr reads it. aLoopVar, the index vector and the fraction
    // vector, by contrast, are variables whose values are used.
    std::vector<AlgorithmInternals> internals = {
        {key("InterpMethod"), static_cast<int32_t>(interp)},
        {key("ExtrapMethod"), fExtrapMethod},
        {key("RndMeth"), fRndMeth},
        {key("SaturateOnIntegerOverflow"), fSaturateOnIntegerOverflow},
        {key("cgLinterpHow"), fLinterpHow},
        {key("cgInterLinterpHow"), fInterLinterpHow},
        {key("cgComplexTable"), fComplexTable ? 1 : 0},
        {key("ClassicIndexing"), fIndexingMode ? 1 : 0},
        {key("LoopVar"), aLoopVar},
        {key("cgInlineFunction"), 0},
        {key("differenceVar"), localV(fDifferenceType, "dummyDifference")},
        {key("intermediateVar"), localV(fIntermediateType, "dummyIntermediate")},
        {key("interDiffVar"), localV(fInterDiffType, "dummyInterDiff")},
        {key("maxIndexVar"), aMaxIndexVar},
        {key("dimsizesVar"), fDimsizesUtilVar},
        {key("bpIndexVectorVar"), fBpIndices},
        {key("fractionVectorVar"), fFractions},
        {key("NumIndexDims"), static_cast<int32_t>(n)},
        {key("NumFractionDims"), static_cast<int32_t>(n)},
        {key("generateFractionRangeChecking"), 1},
        {key("kfOnSeparatePort"), 1},
        {key("commonIndexTypeVar"), commonIndexVar},
        {key("commonFractionTypeVar"), commonFractionVar},
        {key("firstLevelFuncCall"), 0},
        {key("canUseDimsizesValue"), fCanUseDimsizesValue ? 1 : 0},
        {key("canUseMaxIndexValue"), fCanUseMaxIndexValue ? 1 : 0},
        {key("hasBeenScalarized"), fAlgInfo->getHasBeenScalarized() ? 1 : 0},
    };
    // The keys carry the dimension number, as in "maxIndexConst0" and "maxIndexConst1". A missing
    // constant is passed on as a null size.
    for (uint32_t i = 0; i < n; ++i) {
        internals.push_back({key(keyOf("maxIndexConst", i)), fMaxIndexConsts[i]});
        internals.push_back({key(keyOf("dimsizesConst", i)), fDimsizesConsts[i]});
        internals.push_back({key(keyOf("fracPortVars", i)), dummyVar});
        internals.push_back({key(keyOf("cgClipIndices", i)), -1});
        internals.push_back({key(keyOf("cgClipFractions", i)), -1});
        internals.push_back({key(keyOf("cgIndexVarWidth", i)), SymbolicSizeFactory::size64(ctx, 0)});
    }
    AlgorithmFcnInfo record(nullptr, 0, static_cast<uint32_t>(-1), -1);
    record.setNumDims(static_cast<int32_t>(n));
    record.setInternals(std::move(internals));
    AbstractCallExpr* callExpr2 = getIntrinsicFcnCall(static_cast<AlgorithmIntrinsic>(aIntrinsic), inTypes, {outType},
                                                      inputs, &fMathModes, &record);
    ALG_REQUIRE_TEXT(callExpr2 != nullptr, "callExpr2 != 0");
    // A vector output is written one element at a time; a scalar output is assigned as a whole.
    Expr* target = StaticMatrixType::isa(aOutput->type()) ? varElementRefE(aOutput, aLoopVar) : varE(aOutput);
    return assignS(target, callExpr2);
}

// ---- The utility form ----

void CGLookupndLower::mCreateBpInputs(FcnBuilder& aBuilder)
{
    for (uint32_t i = 0; i < fNumDims; ++i) {
        // The choice of type must be the same as in utilityFcnSignature. findFittingFcn compares
        // registered functions with that signature, so a function created with other breakpoint
        // types would not be found again by the next call.
        Type* element = fUBpTypesMatch[i] ? fBpContainerTypes[i] : fBpTypes[i];
        aBuilder.addInput(("bp" + std::to_string(i)).c_str(), staticUnknownMatrixT(element));
    }
}

void CGLookupndLower::mAppendBpArgs(std::vector<Expr*>& aArgs, uint32_t& aIndex)
{
    // aIndex moves along with the arguments, since utilityForm compares the final count with the
    // number of parameters.
    for (uint32_t i = 0; i < fNumDims; ++i, ++aIndex) {
        aArgs.push_back(derefE(matrixAddressE(fBpVars[i])));
    }
}

// Lists the parameter types in the order in which utilityForm adds parameters and arguments.
// Example for two dimensions without previous index: u0, u1, bp0, bp1, table, maxIndex, stride.
// With one dimension and previous index: u0, bp0, table, prevIndex, maxIndex. A change of order
// has to be made in all three places.
void CGLookupndLower::utilityFcnSignature(std::vector<Type*>& aInputs, Type*& aOutput)
{
    for (uint32_t i = 0; i < fNumDims; ++i) {
        // An input that matches its breakpoints is passed in its container type, as the
        // breakpoints are. Both sides then have the same scaling, so comparing stored integers
        // gives the same order as comparing the values, and calls with another common scaling can
        // use the same function.
        aInputs.push_back(fUBpTypesMatch[i] ? fUContainerTypes[i] : fUTypes[i]);
    }
    for (uint32_t i = 0; i < fNumDims; ++i) {
        aInputs.push_back(staticUnknownMatrixT(fUBpTypesMatch[i] ? fBpContainerTypes[i] : fBpTypes[i]));
    }
    aInputs.push_back(staticUnknownMatrixT(fComplexTable ? complexT(fTableType) : fTableType));
    if (fUsePrevIndex) {
        // The previous index goes in by pointer, so that the prelookup inside the function works
        // on the caller's stored indices.
        aInputs.push_back(pointerT(staticUnknownMatrixT(fPrevIndexType)));
    }
    aInputs.push_back(fNumDims == 1 ? fMaxIndexType : staticUnknownMatrixT(fMaxIndexType));
    if (fNumDims == 2) {
        aInputs.push_back(fDimsizesType);
    }
    aOutput = fComplexTable ? complexT(fYType) : fYType;
}

bool CGLookupndLower::utilityForm(Region*& aBodyRegion)
{
    const uint32_t n = fNumDims;
    ALG_CHECK_OR_RETURN(n <= 2U, "fNumDims <= 2U", false);
    // The function may serve tables of other sizes than this call's, so its body must read sizes
    // from the parameters and not from the constants in this call's record.
    fCanUseMaxIndexValue = false;
    fCanUseDimsizesValue = false;
    if (!mGenerateUtilFcnName()) {
        return false;
    }
    const char* name = getUtilityFcnName();
    ALG_CHECK_OR_RETURN(name != nullptr, "the n-D lookup has a utility-function name", false);
    std::vector<Type*> inputs;
    Type* output = nullptr;
    utilityFcnSignature(inputs, output);

    Fcn* lookupndFcn = nullptr;
    const char* freeName = cg_string_create(utilityScope()->ctx(), name);
    if (!BXFEAT_KMZCGUtilFunctionSanityChecker->isOn()) {
        // The long name is passed as the options text. Two configurations whose shortened names
        // coincide still have different long names, so a call does not pick up a function built
        // for another configuration.
        lookupndFcn = findFittingFcn(name, inputs, {output}, fLongName, freeName);
    }
    if (lookupndFcn == nullptr) {
        // The function has a single "prevIndex" parameter, which cannot stand for a separate
        // variable in each dimension.
        ALG_CHECK_OR_RETURN(fUsePrevIndex ? !fMultiplePrevIndices : true, "!fMultiplePrevIndices", false);
        FcnBuilder builder(utilityScope(), freeName, pool(), 0, false, 1);
        unsigned input = 0;
        for (uint32_t i = 0; i < n; ++i) {
            builder.addInput(("u" + std::to_string(i)).c_str(), inputs[input++]);
        }
        mCreateBpInputs(builder);
        // mCreateBpInputs has added n parameters without touching the counter, so their entries in
        // the type list are skipped here.
        input += n;
        builder.addInput("table", inputs[input++]);
        if (fUsePrevIndex) {
            builder.addInput("prevIndex", inputs[input++], false);
        }
        builder.addInput("maxIndex", inputs[input++], n == 2 || fTunableTableSize);
        if (n == 2) {
            builder.addInput("stride", inputs[input++], fTunableTableSize);
        }
        builder.addOutput("y", output);
        lookupndFcn = builder.create();
        ALG_CHECK_OR_RETURN(lookupndFcn != 0, "lookupndFcn != 0", false);
        // With a previous index the function works on data that lives on after the call, so it
        // gets its effects declared; without one it is marked as free of them. The check after the
        // body has been built holds the function to this split.
        if (fUsePrevIndex) {
            EffectTools::setReadsGlobalData(lookupndFcn);
            EffectTools::setBreakpointEffect(lookupndFcn, 7);
        } else {
            EffectTools::markAllEffects(lookupndFcn->effects(), 1);
        }
        lookupndFcn->setStoreAddr(false);
        lookupndFcn->setGlobalIndependent(true);
        // This is the text findFittingFcn compares on the next call, so it must be the same long
        // name that is passed to the search.
        lookupndFcn->setBodyOptions(context()->intern(fLongName));
        insertFcn(freeName, lookupndFcn);
        // From here on new locals and regions belong to the utility function. The caller's
        // function has to be restored before the arguments are built.
        Fcn* previous = setCurrentConstructionFcn(lookupndFcn);
        mMarkUtilFcn(lookupndFcn);
        // The body is built in a lambda so that a failed check inside it leaves the lambda alone.
        // Control still reaches the line that restores the construction function, on success and
        // on failure.
        bool built = [&]() {
            Region* body = basicBlockR(mGenerateFcnComment());
            // The position after n inputs, n breakpoint vectors and the table: 3 for one dimension
            // and 5 for two. "prevIndex" stands there if it is used, and moves "maxIndex" one
            // place on.
            unsigned param = 2 * n + 1;
            if (!fUsePrevIndex) {
                ALG_CHECK_OR_RETURN(fPrevIndexUtilVar == 0, "fPrevIndexUtilVar == 0", false);
                fPrevIndexUtilVar = localV(uint32T(), "dummyVar");
            } else {
                fPrevIndexUtilVar = lookupndFcn->inputVar(param++);
                ALG_CHECK_OR_RETURN(fPrevIndexUtilVar != 0, "fPrevIndexUtilVar != 0", false);
            }
            Var* maxIndex = lookupndFcn->inputVar(param++);
            // Two dimensions have their maximum indices in one vector, which is split into two
            // scalar locals for the prelookups. With one dimension the parameter is already a
            // scalar, and the dimension-size variable is a placeholder.
            if (n == 2) {
                for (uint32_t i = 0; i < 2; ++i) {
                    fMaxIndexVars[i] = localV(fMaxIndexType, ("maxIndex" + std::to_string(i)).c_str());
                    body->append(assignS(fMaxIndexVars[i], varElementE(maxIndex, i)));
                }
                fDimsizesUtilVar = lookupndFcn->inputVar(param++);
                ALG_CHECK_OR_RETURN(fDimsizesUtilVar != 0, "fDimsizesUtilVar != 0", false);
            } else {
                fMaxIndexVars[0] = maxIndex;
                ALG_CHECK_OR_RETURN(fDimsizesUtilVar == 0, "fDimsizesUtilVar == 0", false);
                fDimsizesUtilVar = localV(uint32T(), "dummyVar");
            }
            makeIndexLocals();
            initUnusedFraction(body);
            // The parameters stand for the call's variables inside the function.
            Var* tableArg = fTableVar;
            // The call's own variables are saved here and put back below before the first return
            // that follows. The argument list built later needs them, which is why the dimension
            // loop records a failure in ok instead of returning from the middle.
            Var* bpArgs[MAX_NUM_TABLE_DIMS];
            for (uint32_t i = 0; i < n; ++i) {
                bpArgs[i] = fBpVars[i];
                fBpVars[i] = lookupndFcn->inputVar(n + i);
            }
            fTableVar = lookupndFcn->inputVar(2 * n);
            bool ok = true;
            for (uint32_t i = 0; ok && i < n; ++i) {
                Region* dim = dimensionR(i, lookupndFcn->inputVar(i), nullptr);
                ok = dim != nullptr;
                if (ok) {
                    body->append(dim);
                }
            }
            SeseStmt* interp = nullptr;
            Var* loopUtilVar = nullptr;
            if (ok) {
                loopUtilVar = localV(uint32T(), "loopUtilVar");
                // The function computes one element, so its interpolation uses element 0.
                body->append(assignS(loopUtilVar, uint32E(0)));
                interp = interpolationS(lookupndFcn->outputVar(0), maxIndex, loopUtilVar);
            }
            for (uint32_t i = 0; i < n; ++i) {
                fBpVars[i] = bpArgs[i];
            }
            fTableVar = tableArg;
            if (interp == nullptr) {
                return false;
            }
            body->append(interp);
            insertRegionAtEnd(body);
            return true;
        }();
        setCurrentConstructionFcn(previous);
        if (!built) {
            cg_fcn_destroy(lookupndFcn);
            return false;
        }
        ALG_CHECK_OR_RETURN((fUsePrevIndex && EffectTools::hasUserVisibleEffect(lookupndFcn)) ||
                                (!fUsePrevIndex && !EffectTools::hasUserVisibleEffect(lookupndFcn)),
                            "(fUsePrevIndex && EffectTools::hasUserVisibleEffect(lookupndFcn)) || (!fUsePrevIndex && "
                            "!EffectTools::hasUserVisibleEffect(lookupndFcn))",
                            false);
    }
    setUtilityFcn(lookupndFcn);

    // The arguments.
    SourceLocPropagator located(context(), lookupndLowerFcnCallExpr());
    // The arguments follow the order of utilityFcnSignature. inputIdx counts them, and the
    // comparison with numInputs catches a parameter added on one side only.
    std::vector<Expr*> args;
    uint32_t inputIdx = 0;
    for (uint32_t i = 0; i < n; ++i, ++inputIdx) {
        args.push_back(fOneInputPort ? varElementE(fUVars[0], i) : derefE(fUVars[i]));
    }
    mAppendBpArgs(args, inputIdx);
    args.push_back(derefE(matrixAddressE(fTableVar)));
    ++inputIdx;
    if (fUsePrevIndex) {
        ALG_CHECK_OR_RETURN(!fMultiplePrevIndices, "!fMultiplePrevIndices", false);
        if (fScalarizationLoopUtilVar != nullptr) {
            Type* loopType = fScalarizationLoopUtilVar->type();
            args.push_back(varElementRefE(fPreviousIndexVar, multiplyE(derefE(fScalarizationLoopUtilVar),
                                                                       numericConstE(loopType, n), loopType)));
        } else {
            args.push_back(varE(fPreviousIndexVar));
        }
        ++inputIdx;
    }
    // The utility function takes values: a matrix of maximum indices by value, not by address.
    if (fTunableTableSize) {
        args.push_back(derefE(fMaxIndexVar));
    } else {
        // A fixed 1-D table passes its highest index as a constant: a table of 10 points passes 9,
        // since this is the index and not the point count that prelookupS uses. Two dimensions
        // pass the vector variable.
        args.push_back(n == 1 ? nodeFactory().maybeCastExpr(uint32E(static_cast<uint32_t>(
                                                                 fMaxIndexConsts[0] ? fMaxIndexConsts[0]->toInt64() : 0)),
                                                             fMaxIndexType, fMathModes)
                              : derefE(fMaxIndexVar));
    }
    ++inputIdx;
    if (n == 2) {
        // The stride parameter comes from the variable for a tunable table, and otherwise from the
        // entry "dimsizesConst1" of the record, converted to the type of the dimension sizes.
        args.push_back(fTunableTableSize
                           ? derefE(fDimsizesVar)
                           : nodeFactory().maybeCastExpr(
                                 uint32E(static_cast<uint32_t>(fDimsizesConsts[1] ? fDimsizesConsts[1]->toInt64() : 0)),
                                 fDimsizesType, fMathModes));
        ++inputIdx;
    }
    uint32_t numInputs = lookupndFcn->numInputs();
    ALG_CHECK_OR_RETURN(numInputs == inputIdx, "numInputs == inputIdx", false);
    // The arguments in the parameters' types (a container holds the same stored integer).
    for (unsigned i = 0; i < args.size(); ++i) {
        // Scalars alone are adapted. Matrices and pointers are passed as they are, without a
        // conversion of the whole table.
        if (!MatrixType::isa(args[i]->type()) && !PointerType::isa(args[i]->type())) {
            args[i] = sameBitsAs(args[i], lookupndFcn->inputType(i));
        }
    }
    ALG_CHECK_OR_RETURN(isNumeric(fYVar) || isComplex(fYVar), "isNumeric(fYVar) || isComplex(fYVar)", false);
    // The statement has the shape "variable = call(...)", which is what mergeOutputCopy looks for
    // at the end of the region.
    aBodyRegion = basicBlockR(assignS(fYVar, callE(lookupndFcn, args)));
    return true;
}

// ---- Finishing ----

void CGLookupndLower::finish(Region* aPreRegion, Region* aBodyRegion)
{
    Region* start = nullptr;
    if (fScalarizationLoopUtilVar == nullptr) {
        fScalarizationLoopUtilVar = localV(uint32T(), "scalarizationLoopUtilVar");
        // Outside a scalarisation loop the element index is 0.
        start = basicBlockR(assignS(fScalarizationLoopUtilVar, uint32E(0)));
    }
    Region* region = mFinalizeRegion(fScalarizationLoopUtilVar, aPreRegion, aBodyRegion, fLoopStmt);
    if (region == nullptr) {
        return;
    }
    // The assignment of 0 has to run before the code that may read the index, so the start region
    // is placed in front and becomes the region that is inserted.
    if (start != nullptr) {
        start->append(region);
        region = start;
    }
    Stmt* root = lookupndLowerFcnCallExpr()->root();
    SeseStmt* stmt = SeseStmt::cast(root);
    ALG_CHECK_OR_RETURN(stmt != nullptr, "the n-D lookup call is the expression of a statement", );
    bool tagPre = fMixedScalarInputs && aPreRegion != nullptr && !aPreRegion->isEmpty();
    if (tagPre) {
        deriveTagsInRegion(aPreRegion, lookupndLowerFcnCallExpr());
    } else {
        deriveTagsInRegion(region, lookupndLowerFcnCallExpr());
    }
    // This has to come before the merge: mergeOutputCopy follows the region's exit edge to the
    // next statement, which needs the region to be part of the graph.
    replaceStmtWithRegion(stmt, region);
    if (!fInlineFunction && fAlgInfo->getHasBeenScalarized()) {
        mergeOutputCopy(fYVar, region);
    }
}

Region* CGLookupndLower::mFinalizeRegion(Var* /*aLoopVar*/, Region* aPreRegion, Region* aBodyRegion,
                                         ForEntryStmt* aLoopStmt)
{
    // With a loop statement a non-empty pre-region runs once before the loop; without one it
    // precedes the body.
    if (aPreRegion == nullptr || aPreRegion->isEmpty()) {
        return aBodyRegion;
    }
    if (aLoopStmt != nullptr) {
        // The body stays in the loop and takes the place of the call; the pre-region's results are
        // ready when the first pass starts.
        insertRegionBeforeLoop(aLoopStmt, aPreRegion);
        return aBodyRegion;
    }
    // The body reads locals that the pre-region writes, such as the maximum indices and the
    // hoisted lookups, so the order of the two is fixed.
    aPreRegion->concatRegion(aBodyRegion);
    return aPreRegion;
}

// ---- Names and description ----

namespace {

// The word length of a description's container, for the packed type codes.
class calcContainer : public ContainerGetter {
public:
    explicit calcContainer(const FixptConstructionFacade& aFacade) : fFacade(aFacade) {}
    uint32_t getContainerWordLength(const fxpDataTypeProp* aProp) override
    {
        // A description without a container type gives the length 0.
        Type* container = fFacade.containerT(*aProp);
        return container != nullptr ? fxpDataTypeProp(CoreAnalysisFacade::fxpDtProp(container)).getUWordLength() : 0;
    }

private:
    // Held by reference: the getter must not outlive the lowerer it is made from. In
    // mGenerateUtilFcnName both last for the whole call.
    const FixptConstructionFacade& fFacade;
};

bool isFloatProp(const fxpDataTypeProp& aProp) { return aProp.isDouble() || aProp.isSingle(); }

// A breakpoint description with its exponent relative to that of the input of its dimension.
fxpDataTypeProp relativeBp(const fxpDataTypeProp& aBp, const fxpDataTypeProp& aU)
{
    // Example: breakpoints with exponent -5 and an input with exponent -3 give the relative
    // exponent -2, and so do -7 and -5. Calls with the same difference in scaling thus get the
    // same breakpoint part in their names. A floating-point description is returned unchanged.
    fxpDataTypeProp rel = aBp;
    if (aBp.isFixptOrScaledDouble()) {
        rel.setFixedExponent(aBp.getFixedExponent() - aU.getFixedExponent());
    }
    return rel;
}

}  // namespace

// Builds the long text name and the packed name side by side, one row of facts after another, and
// then selects between them. It also sets the rounding flag that mGenerateFcnComment reads. The
// order and letters of the rows are a format: the long name is stored with each utility function
// and compared as text, so both names change meaning if a row moves. False means that a method or
// a combination of facts was rejected.
bool CGLookupndLower::mGenerateUtilFcnName()
{
    const uint32_t n = fNumDims;
    calcContainer getter(*this);
    BitPacker packer(23);
    packer.setContainerGetter(&getter);
    // An even search is done inline and has no packed code, so packing is off from the start.
    bool packable = fSearchMethod != LOOKUP_EVEN_SEARCH;
    // The first type that cannot be packed turns packing off for good; later pushes are ignored
    // while the text name goes on growing.
    auto pushType = [&](const fxpDataTypeProp* aProp, bool aWithExp) {
        if (packable && !packer.pushType(aProp, aWithExp)) {
            packable = false;
        }
    };
    auto pushBits = [&](uint32_t aBits, uint32_t aCount) {
        if (packable) {
            packer.pushBits(aBits, aCount);
        }
    };

    // Derived facts.
    bool allUSame = true;
    bool uMatchBp = true;
    bool allBpSame = true;
    bool allLog2Same = true;
    for (uint32_t i = 0; i < n; ++i) {
        allUSame = allUSame && typesMatch(fUTypes[i], fUTypes[0]);
        uMatchBp = uMatchBp && typesMatch(fUTypes[i], fBpTypes[i]);
        allBpSame = allBpSame && typesMatch(fBpTypes[i], fBpTypes[0]);
        allLog2Same = allLog2Same && fLog2Evenspacing[i] == fLog2Evenspacing[0];
    }
    bool uAllDouble = allUSame && n > 0 && fUTypes[0] == doubleT();
    bool defaultIndex = fIndexType == uint32T();
    bool fractionDouble = fFracType == doubleT();
    bool tableAsU = allUSame && n > 0 && typesMatch(fTableType, fUTypes[0]);
    Type* I = fIntermediateType;
    Type* D = fDifferenceType;
    Type* E = fInterDiffType;
    fxpDataTypeProp dtpI = fxpDtProp(I);
    fxpDataTypeProp dtpD = fxpDtProp(D);
    fxpDataTypeProp dtpE = fxpDtProp(E);
    bool iAsTable = typesMatch(I, fTableType);
    bool dAsTable = typesMatch(D, fTableType);
    // A single dimension has no inner step, so its inner-difference type does not count as a
    // deviation.
    bool eAsI = n == 1 || typesMatch(E, I);
    bool yAsI = typesMatch(fYType, I);

    // Search facts.
    bool counted[MAX_NUM_TABLE_DIMS] = {};
    bool somePow2 = false;
    bool allPow2 = true;
    bool anyCounted = false;
    switch (fSearchMethod) {
    case LOOKUP_EVEN_SEARCH:
    case LOOKUP_BINARY_SEARCH: {
        bool allEvenspacing = true;
        for (uint32_t i = 0; i < n; ++i) {
            // Marks the dimensions that are looked up by their spacing: all of them in an even
            // search, the evenly spaced ones in a binary search.
            counted[i] = fSearchMethod == LOOKUP_EVEN_SEARCH || fIsEvenspacing[i];
            allEvenspacing = allEvenspacing && counted[i];
            anyCounted = anyCounted || counted[i];
            if (counted[i]) {
                somePow2 = somePow2 || fHasPower2EvenSpacing[i];
                allPow2 = allPow2 && fHasPower2EvenSpacing[i];
            }
        }
        if (fSearchMethod == LOOKUP_BINARY_SEARCH) {
            // mInitFromCallExpr has already turned a search with all dimensions even into an even
            // search, so this combination would contradict the members.
            ALG_CHECK_OR_RETURN(!allEvenspacing, "!allEvenspacing", false);
        }
        break;
    }
    case LOOKUP_LINEAR_SEARCH:
        allPow2 = false;
        break;
    default:
        ALG_CHECK_OR_RETURN(fSearchMethod == LOOKUP_LINEAR_SEARCH, "fSearchMethod == LOOKUP_LINEAR_SEARCH", false);
    }
    // Decides between one word for the whole search and one letter for each dimension. An even
    // search needs letters if power-of-two spacings differ or cover just some dimensions; a binary
    // search needs them as soon as one dimension is evenly spaced.
    bool oneSearchWord = false;
    if (fSearchMethod == LOOKUP_EVEN_SEARCH) {
        oneSearchWord = !somePow2 || (allPow2 && allLog2Same);
    } else if (fSearchMethod == LOOKUP_LINEAR_SEARCH) {
        oneSearchWord = true;
    } else {
        oneSearchWord = !anyCounted;
    }
    bool log2Suffix = somePow2;

    // Rounding irrelevance.
    bool a = (fIndexOnly || isFloat(fFracType)) && fFxpDtpFraction.getFixedExponent() >= 0 &&
             dtpI.getFixedExponent() <= fFxpDtpTable.getFixedExponent();
    // A fixed-point value moved to a type with an equal or smaller exponent loses no low bits:
    // from exponent -4 to -6 there is nothing to round. The tests ask this of the step from table
    // to intermediate and, where the types differ, from intermediate to output. Calls that pass
    // can share a name whatever their rounding mode.
    bool irrelevant =
        (yAsI && a) || (!yAsI && a &&
                        (isFloat(fYType) || (!isFloat(I) && fFxpDtpOutput.getFixedExponent() <= dtpI.getFixedExponent())));
    setRoundingMatters(!irrelevant);

    const char* prefixText = prefix() != nullptr ? prefix() : "";
    StringBuffer name;
    // Example: with no prefix, a real 1-D table, double throughout, binary search, linear
    // interpolation and clipping with range checks gives a name that starts with "look1_binlc".
    // With a previous index it starts with "look1_pbinlc". A complex table begins with "lookc1_".
    name.appendFormat("%slook%s%d_", prefixText, fComplexTable ? "c" : "", static_cast<int>(n));
    // Set as soon as a type row is written. Type rows are left out when the type has its default
    // or equals another one, and a closing underscore then separates those present from the method
    // letters.
    bool tagged = false;
    // Row 2: the inputs.
    if (!uAllDouble) {
        tagged = true;
        name.append("i");
        // Inputs of one common type are named once. The minimum keeps the loop from reading entry
        // 0 when there are no dimensions.
        for (uint32_t i = 0; i < (allUSame ? std::min(n, 1U) : n); ++i) {
            name.append(typeName(fFxpDtpUs[i], true, false, true));
        }
        if (n <= 2) {
            // The packed code has two slots for input types. One dimension fills the second with a
            // null type, so the fields after it keep their order; three or more dimensions fit
            // only if all inputs and all breakpoints are alike.
            for (uint32_t k = 0; k < 2; ++k) {
                pushType(k < n ? &fFxpDtpUs[k] : nullptr, false);
            }
        } else if (allUSame && allBpSame) {
            pushType(&fFxpDtpUs[0], false);
            pushType(nullptr, false);
        } else {
            packable = false;
        }
    }
    // Row 3: the breakpoints.
    if (!uMatchBp) {
        tagged = true;
        name.append("b");
        fxpDataTypeProp rel[MAX_NUM_TABLE_DIMS];
        for (uint32_t i = 0; i < n; ++i) {
            rel[i] = relativeBp(fFxpDtpBps[i], fFxpDtpUs[i]);
        }
        for (uint32_t i = 0; i < (allBpSame && allUSame ? std::min(n, 1U) : n); ++i) {
            name.append(typeName(rel[i], true, true, true));
        }
        if (n <= 2) {
            for (uint32_t k = 0; k < 2; ++k) {
                pushType(k < n ? &rel[k] : nullptr, true);
            }
        } else if (allUSame && allBpSame) {
            pushType(&rel[0], true);
            pushType(nullptr, true);
        } else {
            packable = false;
        }
    }
    // Row 4: the index.
    if (!defaultIndex) {
        tagged = true;
        name.append("k");
        name.append(typeName(fFxpDtpIndex, true, false, true));
        // The packed code has no field for the index type, so any type but uint32 leaves the text
        // name alone.
        packable = false;
    }
    // Row 5: the fraction.
    if (!fractionDouble) {
        tagged = true;
        name.append("l");
        name.append(typeName(fFxpDtpFraction, true, true, true));
        pushType(&fFxpDtpFraction, true);
    }
    // Row 6: the output.
    if (!yAsI) {
        tagged = true;
        name.append("y");
        name.append(typeName(fFxpDtpOutput, true, true, true));
        pushType(&fFxpDtpOutput, true);
    }
    // Row 7: the table.
    if (!tableAsU) {
        tagged = true;
        fxpDataTypeProp table = fFxpDtpTable;
        if (iAsTable) {
            // If the intermediate type matches the table's, the table's exponent is dropped from
            // the name. Tables that differ only there get the same name; the signature still holds
            // the full table type, so findFittingFcn can tell their functions apart.
            table.setFixedExponent(0);
        }
        name.append("t");
        name.append(typeName(table, true, true, true));
        pushType(&table, true);
    }
    // Row 8: the difference.
    if (!dAsTable) {
        tagged = true;
        name.append("D");
        name.append(typeName(dtpD, true, false, true));
    }
    // These two bits are what the packed code says about the difference type, and they are pushed
    // whether or not the text row was written. The full type is in the long name, which goes along
    // as the function's body options.
    pushBits(dAsTable ? 1 : 0, 1);
    pushBits(dtpD.getIsSigned() || isFloatProp(dtpD) ? 1 : 0, 1);
    // Row 9: the intermediate.
    if (!iAsTable) {
        tagged = true;
        bool bothFixed = !isFloat(I) && !isFloat(fTableType);
        bool expDiffer = bothFixed && dtpI.getFixedExponent() != fFxpDtpTable.getFixedExponent();
        bool wlDiffer = bothFixed && dtpI.getUWordLength() != fFxpDtpTable.getUWordLength();
        fxpDataTypeProp iName = dtpI;
        if (!isFloat(I)) {
            // The name uses the container's word length, so two fixed-point intermediates with the
            // same container are named with the same length.
            iName.setWordLength(fxpDtProp(containerT(dtpI)).getUWordLength());
        }
        name.append("I");
        name.append(typeName(iName, wlDiffer, expDiffer, true));
        pushType(&iName, expDiffer);
    }
    // Row 10: the inner difference.
    if (!eAsI) {
        tagged = true;
        name.append("d");
        name.append(typeName(dtpE, true, false, true));
    }
    pushBits(eAsI ? 1 : 0, 1);
    pushBits(dtpE.getIsSigned() || isFloatProp(dtpE) ? 1 : 0, 1);
    // Rows 11 to 13.
    if (tagged) {
        name.append("_");
    }
    if (n >= 3) {
        name.append("s");
    }
    if (fUsePrevIndex) {
        name.append("p");
    }
    pushBits(fUsePrevIndex ? 1 : 0, 1);
    // Row 14: the search.
    if (oneSearchWord) {
        const char* word = searchMethodShortName(fSearchMethod);
        if (word == nullptr) {
            return false;
        }
        name.append(word);
        if (log2Suffix) {
            ALG_CHECK_OR_RETURN(fHasPower2EvenSpacing[0], "fHasPower2EvenSpacing[0]", false);
            ALG_CHECK_OR_RETURN(allLog2Same, "allLog2SameValue", false);
            // One number is enough here: a single word with a suffix comes up only when all
            // dimensions have power-of-two spacing with the same exponent. For exponent 3 the
            // result is "even3".
            name.appendFormat("%d", fLog2Evenspacing[0]);
        }
    } else {
        // Examples for two dimensions: an even search with power-of-two exponents 3 and 4 gives
        // "e3e4"; a binary search whose first dimension is evenly spaced without a power of two
        // gives "eb".
        for (uint32_t i = 0; i < n; ++i) {
            if (!counted[i] && fSearchMethod != LOOKUP_EVEN_SEARCH) {
                name.append(searchMethodLetter(fSearchMethod));
            } else {
                name.append("e");
                if (log2Suffix && fHasPower2EvenSpacing[i]) {
                    name.appendFormat("%d", fLog2Evenspacing[i]);
                }
            }
        }
    }
    // One bit is enough, since an even search is not packed: 1 is linear and 0 is binary.
    pushBits(fSearchMethod == LOOKUP_LINEAR_SEARCH ? 1 : 0, 1);
    // Rows 15 and 16: the methods.
    const char* interpName = interpMethodShortName(fInterpMethod);
    if (interpName == nullptr) {
        return false;
    }
    name.append(interpName);
    uint8_t bits = 0;
    uint32_t numBits = 0;
    interpMethodBits(fInterpMethod, bits, numBits);
    pushBits(bits, numBits);
    if (fCheckRangeInCode) {
        const char* extrapName = extrapMethodShortName(fExtrapMethod);
        if (extrapName == nullptr) {
            return false;
        }
        // The extrapolation method is named only if the code checks the range; a name without the
        // check gets the letter "g" further down instead.
        name.append(extrapName);
        extrapMethodBits(fExtrapMethod, bits, numBits);
        pushBits(bits, numBits);
    }
    // Rows 17 and 18.
    if (!fIndexingMode) {
        name.append("a");
    }
    pushBits(fIndexingMode ? 1 : 0, 1);
    if (!fCheckRangeInCode) {
        name.append("g");
    }
    pushBits(fCheckRangeInCode ? 0 : 1, 1);
    // Rows 19 to 21: rounding, overflow, the first-step form.
    unsigned value = 0;
    unsigned count = 0;
    roundingModeBinary(fNamingMathModes, value, count);
    // Real rounding modes stay below 7, because the packed field uses 7 to say that rounding does
    // not matter.
    ALG_CHECK_OR_RETURN(value < 7, "value < 7", false);
    if (!irrelevant) {
        name.append(roundingModeShortName(fNamingMathModes));
    }
    pushBits(irrelevant ? 7 : value, count);
    // Overflow comes from the naming modes, which mInitFromCallExpr must have set before this
    // method runs.
    name.append(overflowModeShortName(fNamingMathModes));
    overflowModeBinary(fNamingMathModes, value, count);
    pushBits(value, count);
    if (fLinterpHow == 1) {
        name.append("e");
    }
    pushBits(fLinterpHow == 1 ? 1 : 0, 1);
    ALG_CHECK_OR_RETURN(packer.isValid(), "Bit packing overflow", false);
    fPackedNameValid = packable && packer.isValid();

    // Choosing the name.
    fLongName = name.c_str();
    setUtilityFcnName(fLongName.c_str());
    // Without shared utilities the length decides: a long name of up to 31 characters is used
    // itself, and from 32 on the packed name is built as the alternative. With shared utilities
    // the length plays no part, and the alternative is given up only when packing failed.
    if (getSharedUtilities() == nullptr) {
        StringBuffer shortName;
        if (fLongName.size() > 31) {
            setUseAltUtilityFcnName(true);
            if (fPackedNameValid) {
                shortName.appendFormat("%slook%s%d_%s%s", prefixText, fComplexTable ? "c" : "", static_cast<int>(n), "1",
                                       packer.getString());
            }
        } else {
            setUseAltUtilityFcnName(false);
        }
        setAltUtilityFcnName(shortName.c_str());
    } else if (mUseAltUtilityFcnName && !fPackedNameValid) {
        setUseAltUtilityFcnName(false);
    }
    return true;
}

SeseStmt* CGLookupndLower::mGenerateFcnComment()
{
    static const char* const interpNames[] = {"Flat", "Linear", "Above", "Nearest"};
    static const char* const extrapNames[] = {"Clip", "Linear"};
    StringBuffer text;
    text.appendFormat("Lookup %d-D\n", static_cast<int>(fNumDims));
    // Under the alternative name the function no longer shows its configuration, so the comment
    // records the long name. Both this flag and fRoundingMatters come from mGenerateUtilFcnName,
    // which therefore has to run first.
    if (mUseAltUtilityFcnName) {
        text.appendFormat("   Canonical function name: %s\n", fLongName.c_str());
    }
    const char* search = searchMethodName(fSearchMethod);
    text.appendFormat("   Search method: '%s'\n", search != nullptr ? search : "");
    text.appendFormat("   Use previous index: '%s'\n", fUsePrevIndex ? "on" : "off");
    text.appendFormat("   Interpolation method: '%s'\n", fInterpMethod <= 3 ? interpNames[fInterpMethod] : "");
    if (fCheckRangeInCode) {
        text.appendFormat("   Extrapolation method: '%s'\n",
                          fExtrapMethod == 0 || fExtrapMethod == 1 ? extrapNames[fExtrapMethod] : "");
    }
    text.appendFormat("   Use last breakpoint for index at or above upper limit: '%s'\n", fIndexingMode ? "off" : "on");
    text.appendFormat("   Remove protection against out-of-range input in generated code: '%s'\n",
                      fCheckRangeInCode ? "off" : "on");
    // Left out when rounding cannot change the result, because the function may then be shared by
    // calls with different rounding modes.
    if (fRoundingMatters) {
        text.appendFormat("   Rounding mode: '%s'\n", roundingModeFullName(fMathModes));
    }
    if (fComplexTable) {
        text.append("   Table: 'complex'\n");
    }
    return commentS(text.c_str());
}

}  // namespace CG
