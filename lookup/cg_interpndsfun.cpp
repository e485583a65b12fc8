// The positional interpolation lowerer: the fields of the interpolation lowerer from the 211
// positional inputs of the call.
#include "lookup/cg_interpndsfun.hpp"

#include <cmath>

#include "facade/checks.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/Type.hpp"

namespace CG {

namespace {

// Fills the fields of the interpolation lowerer from fixed argument positions and then passes
// control to the shared mLowerCall. lower() goes on only when mInitFromCallExpr returns true. The
// initialization first takes the operands and their types, then the method and the dimension
// counts, then the per-dimension arrays, and last the math modes and the constant strides and
// limits. That order matters: the counts bound the later loops, and the method decides the
// overflow mode.
constexpr unsigned NUM_POSITIONAL_INPUTS = 211;

// Element aIndex of a numeric or matrix constant as a count (negative and non-finite values
// count as 0).
int64_t constantCount(const Expr* aExpr, unsigned aIndex)
{
    const Const* c = aExpr ? aExpr->constant() : nullptr;
    double value = 0;
    if (const MatrixConst* m = MatrixConst::cast(const_cast<Const*>(c))) {
        // An index past the last element reads as 0, so a short vector gives 0 for the remaining
        // dimensions.
        value = aIndex < m->numElements() ? m->matrixElementDoubleValue(aIndex) : 0;
    } else if (const NumericConst* n = NumericConst::cast(const_cast<Const*>(c))) {
        // A scalar constant ignores aIndex and gives the same value for every dimension.
        value = n->doubleValue();
    }
    // The cast drops the fraction, so 3.7 counts as 3; testing isfinite first keeps NaN and
    // infinity away from the cast.
    return std::isfinite(value) && value > 0 ? static_cast<int64_t>(value) : 0;
}

}  // namespace

CGInterpndSfunLower::~CGInterpndSfunLower() = default;

void CGInterpndSfunLower::lower()
{
    if (mInitFromCallExpr()) {
        CGInterpndLower::mLowerCall();
    }
}

// Returns false at the first input that does not fit. Fields set before that point keep their new
// values, so the object must not be used for lowering after a false result.
bool CGInterpndSfunLower::mInitFromCallExpr()
{
    CallExpr* interpndLowerFcnCallExpr = this->interpndLowerFcnCallExpr();
    if (interpndLowerFcnCallExpr == nullptr) {
        return false;
    }
    const unsigned idx = NUM_POSITIONAL_INPUTS;
    // The exact count is checked before any position is read; the highest one used below is 210.
    ALG_CHECK_OR_RETURN(idx == interpndLowerFcnCallExpr->numInputs(), "idx == interpndLowerFcnCallExpr->numInputs()",
                        false);
    auto in = [&](unsigned aIndex) { return interpndLowerFcnCallExpr->input(aIndex); };
    auto flag = [&](unsigned aIndex) { return boolValue(in(aIndex)); };
    auto integer = [&](unsigned aIndex) { return sint32Value(in(aIndex)); };
    Expr* bpIndices = in(0);
    Expr* fractions = in(2);
    ALG_CHECK_OR_RETURN(VarExpr::isa(bpIndices), "VarExpr::isa(bpIndices)", false);
    // The pointer checks come before elementTypeOf, which is applied to these types below.
    ALG_CHECK_OR_RETURN(PointerType::isa(bpIndices->type()), "PointerType::isa(bpIndices->type())", false);
    ALG_CHECK_OR_RETURN(VarExpr::isa(fractions), "VarExpr::isa(fractions)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(fractions->type()), "PointerType::isa(fractions->type())", false);
    fBpIndicesExpr = bpIndices;
    fFractionsExpr = fractions;
    fIndexType = elementTypeOf(bpIndices->type());
    fFractionType = elementTypeOf(fractions->type());
    fFxpDtpIndex = fxpDtProp(fIndexType);
    fFxpDtpFraction = fxpDtProp(fFractionType);
    generateFractionRangeChecking = flag(1);
    Expr* table = in(33);
    Type* tableType = nullptr;
    if (!readTableType(table, tableType)) {
        return false;
    }
    ALG_CHECK_OR_RETURN(!isComplex(tableType), "!isComplex(tableType)", false);
    ALG_CHECK_OR_RETURN(isNumeric(tableType), "isNumeric(tableType)", false);
    fTableExpr = table;
    fComplexTable = flag(34);
    ALG_CHECK_OR_RETURN(fComplexTable == false, "fComplexTable == false", false);
    setTypesOfTable(tableType);
    canUseDimsizesValue = flag(35);
    // Anything but a variable leaves this null. That is accepted here and refused further down
    // once two or more dimensions are interpolated.
    fDimSizesExpr = VarExpr::isa(in(36)) ? in(36) : nullptr;
    canUseMaxIndexValue = flag(38);
    fMaxIndexExpr = VarExpr::isa(in(39)) ? in(39) : nullptr;
    interpMethod = static_cast<uint32_t>(integer(41));
    extrapMethod = integer(42);
    int32_t nF = integer(43);
    int32_t nS = integer(44);
    // The counts bound every per-dimension array: checked before anything is stored.
    ALG_CHECK_OR_RETURN(nF != 0, "numFractions != 0U", false);
    ALG_CHECK_OR_RETURN(nF > 0 && nS >= 0 && nF + nS <= MAX_NUM_TABLE_DIMS,
                        "(numFractions + numSelections) <= MAX_NUM_TABLE_DIMS", false);
    // Both counts are known to be non-negative here, so the conversion to unsigned cannot wrap.
    numFractions = static_cast<uint32_t>(nF);
    numSelections = static_cast<uint32_t>(nS);
    classicIndexing = flag(45);
    ALG_CHECK_OR_RETURN(classicIndexing == true, "classicIndexing == true", false);
    const int roundingFlags = integer(46);
    const int overflowFlags = integer(47);
    // The flat method is inlined whatever input 48 says.
    inlineFunction = interpMethod == LOOKUP_FLAT_INTRP || flag(48);
    Expr* y = in(49);
    ALG_CHECK_OR_RETURN(VarExpr::isa(y), "VarExpr::isa(y)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(y->type()), "PointerType::isa(y->type())", false);
    Type* yType = elementTypeOf(y->type());
    ALG_CHECK_OR_RETURN(!isComplex(yType), "!isComplex(yType)", false);
    ALG_CHECK_OR_RETURN(isNumeric(yType), "isNumeric(yType)", false);
    fOutputExpr = y;
    fOutputType = yType;
    // Complex outputs were refused above, so the real type is the output type itself.
    fOutputRealType = yType;
    fFxpDtpOutput = fxpDtProp(yType);
    fLoopVar = in(50)->var();
    // Stores the pointed-to type in aType and accepts only single or double. The calls below are
    // joined by ||, so the first failure stops the rest.
    auto floating = [&](unsigned aIndex, Type*& aType, const char* aPointerText, const char* aDoubleText) {
        Type* pointer = in(aIndex)->type();
        ALG_CHECK_OR_RETURN(PointerType::isa(pointer), aPointerText, false);
        aType = elementTypeOf(pointer);
        ALG_CHECK_OR_RETURN(SingleType::isa(aType) || DoubleType::isa(aType), aDoubleText, false);
        return true;
    };
    if (!floating(51, fDifferenceType, "PointerType::isa(mDifferenceType)", "DoubleType::isa(mDifferenceType)") ||
        !floating(52, mIntermediateType, "PointerType::isa(mIntermediateType)", "DoubleType::isa(mIntermediateType)") ||
        !floating(53, fInterDiffType, "PointerType::isa(interDiffType)", "DoubleType::isa(interDiffType)")) {
        return false;
    }
    fFxpDtpIntermediate = fxpDtProp(mIntermediateType);
    setBiasFreeTypes();
    fIntermediate0Type = mIntermediateType;
    mActIntermediateCType = containerT(mIntermediateType);
    setComplexTypes();
    fLinterpHow = integer(54);
    fInterLinterpHow = integer(55);
    // Every slot gets -1 first, so dimensions beyond the call's own do not keep values from
    // elsewhere.
    for (uint32_t d = 0; d < MAX_NUM_TABLE_DIMS; ++d) {
        fClipIndices[d] = -1;
        fClipFractions[d] = -1;
    }
    // Interpolated and selection dimensions share these blocks, each with its own base position: d
    // = 2 reads the index from 58, the clip setting from 119 and the width from 181.
    for (uint32_t d = 0; d < numFractions + numSelections; ++d) {
        fIndexInputs[d] = VarExpr::isa(in(56 + d)) ? in(56 + d) : nullptr;
        fClipIndices[d] = integer(117 + d);
        fIndexWidths[d] = SymbolicSizeFactory::size64(context(), uint32Value(in(179 + d)));
    }
    // Only interpolated dimensions have fractions: i = 1 reads positions 4, 87 and 148.
    for (uint32_t i = 0; i < numFractions; ++i) {
        fFractionExprs[i] = VarExpr::isa(in(3 + i)) ? in(3 + i) : nullptr;
        fFractionInputs[i] = VarExpr::isa(in(86 + i)) ? in(86 + i) : nullptr;
        fClipFractions[i] = integer(147 + i);
    }
    kfOnSeparatePort = flag(116);
    fCommonIndexType = elementTypeOf(in(177)->type());
    fCommonFractionType = elementTypeOf(in(178)->type());
    hasBeenScalarized = flag(209);
    firstLevelFuncCall = flag(210);
    expectBusInput = false;
    // Modes: the final cast keeps the call's overflow mode; linear interpolation wraps portably.
    const int R = CGFlags2MathModesRounding(roundingFlags);
    const int S = CGFlags2MathModesOverflow(overflowFlags);
    fFinalOverflow = S;
    // Only the linear method replaces the call's overflow mode. Flat and nearest use S here as
    // well, so for them the intermediate and final modes agree.
    const int O = interpMethod == LOOKUP_LINEAR_INTRP ? OVERFLOW_MODE_PORTWRAP : S;
    fMathModes = MathModes(O, R, false, false);
    fNamingMathModes = fMathModes;
    fProductOverflow1 = O;
    fProductOverflow2 = O;
    // The size vector is needed only from two interpolated dimensions on; with one, a null
    // fDimSizesExpr passes.
    if (numFractions >= 2) {
        ALG_CHECK_OR_RETURN(fDimSizesExpr != nullptr, "VarExpr::isa(dimsizes)", false);
        if (!setDimSizeType(PointerType::cast(fDimSizesExpr->type())->pointee(), numFractions)) {
            return false;
        }
    }
    const uint32_t numDims = numFractions + numSelections;
    // The vector is sized before the loop because the loop writes by index.
    fMaxIndexConsts.assign(numDims, nullptr);
    for (uint32_t d = 0; d < numDims; ++d) {
        // Inputs 37 and 40 are read as constants, element d for dimension d; without a usable
        // constant the count is 0.
        fStrideConsts[d] = SymbolicSizeFactory::size64(context(), constantCount(in(37), d));
        fMaxIndexConsts[d] = SymbolicSizeFactory::size64(context(), constantCount(in(40), d));
        fEffMaxIndexConsts[d] = SymbolicSizeFactory::minusSize(context(), fMaxIndexConsts[d], 1, 1);
    }
    // Linear interpolation that does not clip is accepted only with a floating-point intermediate
    // type; the other combinations skip this test.
    if (interpMethod == LOOKUP_LINEAR_INTRP && extrapMethod != LOOKUP_CLIP_EXTRP) {
        ALG_CHECK_OR_RETURN(isFloat(mIntermediateType), "isFloat(mIntermediateType)", false);
    }
    return true;
}

}  // namespace CG
