// The interpolation lowerer: reading the call (internals, inputs, checks, types, modes) and the
// lowering steps (clipping, sub-table start, flat and nearest interpolation, the frame of
// linear interpolation, replacement of the call).
#include "lookup/cg_interp.hpp"

#include <cmath>

#include "facade/checks.hpp"
#include "fxp/fxpTypeRules.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/Tags.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

namespace {

// Index and fraction clip modes: both ends, the upper end, the lower end, none.
constexpr int32_t CLIP_BOTH = 0;
constexpr int32_t CLIP_UPPER = 1;
constexpr int32_t CLIP_LOWER = 2;
constexpr int32_t CLIP_NO = 3;

bool isFloatProp(const fxpDataTypeProp& aProp) { return aProp.isDouble() || aProp.isSingle(); }

}  // namespace

CGInterpndLower::~CGInterpndLower() = default;

void CGInterpndLower::lower()
{
    // A failed check in either step ends the work with the call still in place, because mLowerCall
    // replaces the statement only after the whole replacement region has been built.
    if (mInitFromCallExpr()) {
        mLowerCall();
    }
}

CallExpr* CGInterpndLower::interpndLowerFcnCallExpr() const
{
    ALG_REQUIRE_TEXT(CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr()),
                     "CallExpr::isa(AlgorithmLoweringFacade::lowerFcnCallExpr())");
    return CallExpr::cast(AlgorithmLoweringFacade::lowerFcnCallExpr());
}

// A hook for marking a utility function: the base class leaves the function as it is, and
// CGVQInterpndLower overrides it.
void CGInterpndLower::mMarkUtilFcn(Fcn* /*aFcn*/, uint32_t /*aDims*/) {}

CGVQInterpndLower::~CGVQInterpndLower() = default;

void CGVQInterpndLower::mMarkUtilFcn(Fcn* aFcn, uint32_t aDims)
{
    // Six or more dimensions: aDims counts them minus one.
    if (aFcn != nullptr && aDims + 1 >= 6 && interpMethod == LOOKUP_LINEAR_INTRP) {
        aFcn->setFlags(8);
    }
}

// Peels at most one pointer and then one matrix: a pointer to an int16 matrix gives int16, and a
// plain scalar type comes back unchanged. A complex element stays complex, so callers that need
// the real type apply baseT themselves.
Type* CGInterpndLower::elementTypeOf(Type* aType)
{
    Type* t = aType;
    if (PointerType::isa(t)) {
        t = PointerType::cast(t)->pointee();
    }
    if (MatrixType::isa(t)) {
        t = MatrixType::cast(t)->elementType();
    }
    return t;
}

// ---- Reading the record ----

bool CGInterpndLower::keyIndex(AlgorithmFcnInfo* aInfo, const std::string& aKey, int& aIndex)
{
    // The index is checked against the size of the internals before readI, readV or readS uses it.
    // On failure those readers leave their output argument untouched, and their callers give up on
    // the whole call.
    aIndex = aInfo->getAInterIdx(aKey.c_str());
    ALG_CHECK_OR_RETURN(aIndex >= 0 && aIndex < aInfo->internals().size(), "The operand index is out of range", false);
    return true;
}

bool CGInterpndLower::readI(AlgorithmFcnInfo* aInfo, const std::string& aKey, int32_t& aValue)
{
    int index = 0;
    if (!keyIndex(aInfo, aKey, index)) {
        return false;
    }
    aValue = aInfo->internals().getValueI(index);
    return true;
}

bool CGInterpndLower::readV(AlgorithmFcnInfo* aInfo, const std::string& aKey, Var*& aValue)
{
    int index = 0;
    if (!keyIndex(aInfo, aKey, index)) {
        return false;
    }
    // A null variable is not a failure here. Callers test for null where the variable is required,
    // and keep null where it is optional.
    aValue = aInfo->internals().getValueV(index);
    return true;
}

bool CGInterpndLower::readS(AlgorithmFcnInfo* aInfo, const std::string& aKey, SymbolicSize*& aValue)
{
    int index = 0;
    if (!keyIndex(aInfo, aKey, index)) {
        return false;
    }
    aValue = aInfo->internals().getValueS(index);
    return true;
}

bool CGInterpndLower::mInitFromCallExpr()
{
    CallExpr* call = interpndLowerFcnCallExpr();
    if (call == nullptr) {
        return false;
    }
    AlgorithmFcnInfo* info = getAlgorithmInfo(call->calleeFcn());
    ALG_CHECK_OR_RETURN(info != nullptr, "algInfo!=0", false);
    // The order matters and the first failure stops the chain: the inputs are counted with the
    // numbers and flags from the record, the checks need both groups of expressions, and the
    // derived types start from the real table and output types that the checks store.
    return readInternals(info) && readInputs() && checkInputs() && deriveTypes();
}

bool CGInterpndLower::readInternals(AlgorithmFcnInfo* aInfo)
{
    int32_t numIndexDims = 0;
    int32_t numFractionDims = 0;
    if (!readI(aInfo, "NumIndexDims", numIndexDims) || !readI(aInfo, "NumFractionDims", numFractionDims)) {
        return false;
    }
    // The counts bound every per-dimension array: checked before anything is stored.
    ALG_CHECK_OR_RETURN(numFractionDims >= 0 && numFractionDims <= numIndexDims,
                        "0 <= NumFractionDims && NumFractionDims <= NumIndexDims", false);
    ALG_CHECK_OR_RETURN(numIndexDims <= MAX_NUM_TABLE_DIMS, "(numFractions + numSelections) <= MAX_NUM_TABLE_DIMS",
                        false);
    // Interpolated dimensions come first, selection dimensions after them. With NumIndexDims 3 and
    // NumFractionDims 2, dimensions 0 and 1 are interpolated and dimension 2 only picks a
    // sub-table.
    numFractions = static_cast<uint32_t>(numFractionDims);
    numSelections = static_cast<uint32_t>(numIndexDims - numFractionDims);
    const uint32_t numDims = numFractions + numSelections;

    int32_t flag = 0;
    Var* commonIndexVar = nullptr;
    Var* commonFractionVar = nullptr;
    Var* bpIndexVar = nullptr;
    Var* fractionVar = nullptr;
    if (!readV(aInfo, "commonIndexTypeVar", commonIndexVar) || !readV(aInfo, "commonFractionTypeVar", commonFractionVar) ||
        !readI(aInfo, "firstLevelFuncCall", flag)) {
        return false;
    }
    firstLevelFuncCall = flag != 0;
    if (!readV(aInfo, "bpIndexVectorVar", bpIndexVar) || !readV(aInfo, "fractionVectorVar", fractionVar)) {
        return false;
    }
    ALG_CHECK_OR_RETURN(commonIndexVar != nullptr && commonFractionVar != nullptr && bpIndexVar != nullptr &&
                            fractionVar != nullptr,
                        "the interpolation's index and fraction variables are given", false);
    // The two common variables serve for their element types alone, while the index and fraction
    // vector variables become operands of the generated code.
    fCommonIndexType = elementTypeOf(commonIndexVar->type());
    fCommonFractionType = elementTypeOf(commonFractionVar->type());
    fBpIndicesExpr = varE(bpIndexVar);
    fFractionsExpr = varE(fractionVar);
    // This key is looked up directly and not through readI, so a record without it means false and
    // does not stop the lowering.
    int busIndex = aInfo->getAInterIdx("cgExpectBusInput");
    expectBusInput = busIndex >= 0 && aInfo->internals().getValueI(busIndex) != 0;
    if (!readI(aInfo, "generateFractionRangeChecking", flag)) {
        return false;
    }
    generateFractionRangeChecking = flag != 0;
    for (uint32_t i = 0; i < numFractions; ++i) {
        Var* v = nullptr;
        if (!readV(aInfo, "fracPortVars" + std::to_string(i), v)) {
            return false;
        }
        // A missing port variable is stored as null and tolerated here. Without fraction range
        // checking, appendFractionClip fills this slot later, and appendFlatOrNearest insists that
        // it is set.
        fFractionExprs[i] = v ? varE(v) : nullptr;
    }
    if (!readI(aInfo, "cgComplexTable", flag)) {
        return false;
    }
    fComplexTable = flag != 0;
    Var* dimsizesVar = nullptr;
    Var* maxIndexVar = nullptr;
    if (!readI(aInfo, "canUseDimsizesValue", flag)) {
        return false;
    }
    canUseDimsizesValue = flag != 0;
    if (!readV(aInfo, "dimsizesVar", dimsizesVar)) {
        return false;
    }
    for (uint32_t d = 0; d < numDims; ++d) {
        // The stride constants are read even when canUseDimsizesValue is false, because
        // appendTableStart falls back on them when the dimension-size variable is a scalar.
        if (!readS(aInfo, "dimsizesConst" + std::to_string(d), fStrideConsts[d])) {
            return false;
        }
    }
    if (!readI(aInfo, "canUseMaxIndexValue", flag)) {
        return false;
    }
    canUseMaxIndexValue = flag != 0;
    if (!readV(aInfo, "maxIndexVar", maxIndexVar)) {
        return false;
    }
    // Sized before the loop, since readS writes straight into the elements.
    fMaxIndexConsts.assign(numDims, nullptr);
    for (uint32_t d = 0; d < numDims; ++d) {
        if (!readS(aInfo, "maxIndexConst" + std::to_string(d), fMaxIndexConsts[d])) {
            return false;
        }
    }
    // Either expression may be null. checkInputs demands the dimension sizes from two interpolated
    // dimensions on, and the maximum indices when indexing is not classic.
    fDimSizesExpr = dimsizesVar ? varE(dimsizesVar) : nullptr;
    fMaxIndexExpr = maxIndexVar ? varE(maxIndexVar) : nullptr;

    int32_t method = 0;
    int32_t extrap = 0;
    int32_t classic = 0;
    int32_t roundingFlags = 0;
    int32_t overflowFlags = 0;
    int32_t inlineFlag = 0;
    if (!readI(aInfo, "InterpMethod", method) || !readI(aInfo, "ExtrapMethod", extrap) ||
        !readI(aInfo, "ClassicIndexing", classic) || !readI(aInfo, "RndMeth", roundingFlags) ||
        !readI(aInfo, "SaturateOnIntegerOverflow", overflowFlags) || !readI(aInfo, "cgInlineFunction", inlineFlag)) {
        return false;
    }
    interpMethod = static_cast<uint32_t>(method);
    extrapMethod = extrap;
    // Classic indexing lowers the maximum index by one to leave room for the upper neighbour. With
    // no interpolated dimension there is no neighbour, so the flag is dropped.
    classicIndexing = classic != 0 && numFractions != 0;
    // Flat and nearest lookups read a single table element, so they are written in place whatever
    // the record's inline flag says.
    inlineFunction = inlineFlag != 0 || interpMethod == LOOKUP_FLAT_INTRP || interpMethod == LOOKUP_NEAREST_INTRP;
    Var* differenceVar = nullptr;
    Var* intermediateVar = nullptr;
    Var* interDiffVar = nullptr;
    if (!readV(aInfo, "LoopVar", fLoopVar) || !readV(aInfo, "differenceVar", differenceVar) ||
        !readV(aInfo, "intermediateVar", intermediateVar) || !readV(aInfo, "interDiffVar", interDiffVar) ||
        !readI(aInfo, "cgLinterpHow", fLinterpHow) || !readI(aInfo, "cgInterLinterpHow", fInterLinterpHow) ||
        !readI(aInfo, "kfOnSeparatePort", flag)) {
        return false;
    }
    kfOnSeparatePort = flag != 0;
    // The three working types are mandatory, unlike LoopVar, which may stay null for a call
    // outside a loop.
    ALG_CHECK_OR_RETURN(differenceVar != nullptr && intermediateVar != nullptr && interDiffVar != nullptr,
                        "the interpolation's working-type variables are given", false);
    fDifferenceType = elementTypeOf(differenceVar->type());
    mIntermediateType = elementTypeOf(intermediateVar->type());
    fInterDiffType = elementTypeOf(interDiffVar->type());
    for (uint32_t d = 0; d < MAX_NUM_TABLE_DIMS; ++d) {
        // -1 is none of the four clip modes, so a dimension that never received a mode fails the
        // CLIP_NO check when an index clip is built for it.
        fClipIndices[d] = -1;
        fClipFractions[d] = -1;
    }
    for (uint32_t d = 0; d < numDims; ++d) {
        if (!readI(aInfo, "cgClipIndices" + std::to_string(d), fClipIndices[d])) {
            return false;
        }
    }
    for (uint32_t i = 0; i < numFractions; ++i) {
        if (!readI(aInfo, "cgClipFractions" + std::to_string(i), fClipFractions[i])) {
            return false;
        }
    }
    for (uint32_t d = 0; d < numDims; ++d) {
        if (!readS(aInfo, "cgIndexVarWidth" + std::to_string(d), fIndexWidths[d])) {
            return false;
        }
    }
    if (!readI(aInfo, "hasBeenScalarized", flag)) {
        return false;
    }
    hasBeenScalarized = flag != 0;
    for (uint32_t d = 0; d < numDims; ++d) {
        // The reduced limits are stored apart from the raw ones. mGetMaxIndex takes these, while
        // appendIndexClip starts from the raw constants because it lowers the limit for
        // interpolated dimensions only.
        fEffMaxIndexConsts[d] =
            classicIndexing ? SymbolicSizeFactory::minusSize(context(), fMaxIndexConsts[d], 1, 1) : fMaxIndexConsts[d];
    }
    // The modes need the types: kept until deriveTypes.
    fFinalOverflow = overflowFlags;
    // For the moment these two fields hold raw flags: fFinalOverflow the overflow flags and this
    // one the rounding flags. deriveModes receives both by value and then overwrites the fields
    // with real overflow modes, so nothing may read them as modes before that.
    fProductOverflow1 = roundingFlags;
    return true;
}

bool CGInterpndLower::readInputs()
{
    CallExpr* interpndLowerFcnCallExpr = this->interpndLowerFcnCallExpr();
    unsigned idx = 0;
    auto next = [&]() -> Expr* {
        // Past the last input the counter still moves on and null is returned. A call with 5
        // inputs where 6 are expected ends with idx 6, so the final equality check catches missing
        // inputs as well as surplus ones.
        return idx < interpndLowerFcnCallExpr->numInputs() ? interpndLowerFcnCallExpr->input(idx++) : (++idx, nullptr);
    };
    // The positions are fixed: for each interpolated dimension a bus, or an index followed by a
    // fraction; then the selection indices, the table and the output. Inputs are consumed in this
    // order even where they are not kept.
    for (uint32_t i = 0; i < numFractions; ++i) {
        if (expectBusInput) {
            Expr* bus = next();
            Type* kfBusType = bus ? elementTypeOf(bus->type()) : nullptr;
            ALG_CHECK_OR_RETURN(StructType::isa(kfBusType) && StructType::cast(kfBusType)->numMembers() >= 2,
                                "StructType::isa(kfBusType)", false);
            // Outside a first-level call the inputs are only counted. The indices and fractions
            // then come from the vector variables named in the record.
            if (firstLevelFuncCall) {
                StructType* s = StructType::cast(kfBusType);
                // Member 0 of the bus is the index and member 1 the fraction. Each reference gets
                // its own clone of the bus expression, because one node cannot stand in two trees.
                fIndexInputs[i] = structMemberRefE(bus->clone(), s->member(0).name.c_str());
                fFractionInputs[i] = structMemberRefE(bus->clone(), s->member(1).name.c_str());
            }
        } else {
            Expr* index = next();
            Expr* fraction = next();
            if (firstLevelFuncCall && index != nullptr && fraction != nullptr) {
                ALG_CHECK_OR_RETURN(index->var() != nullptr && fraction->var() != nullptr,
                                    "the index and fraction inputs are variables", false);
                fIndexInputs[i] = varE(index->var());
                fFractionInputs[i] = varE(fraction->var());
            }
        }
    }
    for (uint32_t d = numFractions; d < numFractions + numSelections; ++d) {
        Expr* index = next();
        if (firstLevelFuncCall && index != nullptr) {
            ALG_CHECK_OR_RETURN(index->var() != nullptr, "the index inputs are variables", false);
            fIndexInputs[d] = varE(index->var());
        }
    }
    fTableExpr = next();
    fOutputExpr = next();
    ALG_CHECK_OR_RETURN(idx == interpndLowerFcnCallExpr->numInputs(), "idx == interpndLowerFcnCallExpr->numInputs()",
                        false);
    return true;
}

bool CGInterpndLower::checkInputs()
{
    Expr* bpIndices = fBpIndicesExpr;
    Expr* fractions = fFractionsExpr;
    Expr* table = fTableExpr;
    Expr* y = fOutputExpr;
    ALG_CHECK_OR_RETURN(VarExpr::isa(bpIndices), "VarExpr::isa(bpIndices)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(bpIndices->type()), "PointerType::isa(bpIndices->type())", false);
    ALG_CHECK_OR_RETURN(VarExpr::isa(fractions), "VarExpr::isa(fractions)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(fractions->type()), "PointerType::isa(fractions->type())", false);
    Type* tableType = nullptr;
    // Table and output are reduced to their real types for the checks. A complex one is accepted
    // only if the record announced a complex table; setComplexTypes builds the complex types again
    // later.
    if (!readTableType(table, tableType)) {
        return false;
    }
    if (isComplex(tableType)) {
        ALG_CHECK_OR_RETURN(fComplexTable, "fComplexTable", false);
        tableType = baseT(tableType);
    }
    ALG_CHECK_OR_RETURN(isNumeric(tableType), "isNumeric(tableType)", false);
    ALG_CHECK_OR_RETURN(VarExpr::isa(y), "VarExpr::isa(y)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(y->type()), "PointerType::isa(y->type())", false);
    Type* yType = elementTypeOf(y->type());
    if (isComplex(yType)) {
        ALG_CHECK_OR_RETURN(fComplexTable, "fComplexTable", false);
        yType = baseT(yType);
    }
    ALG_CHECK_OR_RETURN(isNumeric(yType), "isNumeric(yType)", false);
    // One interpolated dimension needs no stride, so fDimSizeType stays unset in that case. The
    // code that casts to it, in appendTableStart, runs for exactly two interpolated dimensions.
    if (numFractions >= 2) {
        Expr* dimsizes = fDimSizesExpr;
        ALG_CHECK_OR_RETURN(VarExpr::isa(dimsizes), "VarExpr::isa(dimsizes)", false);
        ALG_CHECK_OR_RETURN(PointerType::isa(dimsizes->type()), "PointerType::isa(dimsizes->type())", false);
        if (!setDimSizeType(PointerType::cast(dimsizes->type())->pointee(), numFractions)) {
            return false;
        }
    }
    // Only here does fMaxIndexType get a value, so it must not be relied on under classic
    // indexing.
    if (!classicIndexing) {
        Expr* maxIndex = fMaxIndexExpr;
        ALG_CHECK_OR_RETURN(VarExpr::isa(maxIndex), "VarExpr::isa(maxIndex)", false);
        ALG_CHECK_OR_RETURN(PointerType::isa(maxIndex->type()), "PointerType::isa(maxIndex->type())", false);
        Type* maxIndexType = elementTypeOf(maxIndex->type());
        ALG_CHECK_OR_RETURN(isNumeric(maxIndexType), "isNumeric(maxIndexType)", false);
        fMaxIndexType = maxIndexType;
    }
    ALG_CHECK_OR_RETURN((numFractions + numSelections) <= MAX_NUM_TABLE_DIMS,
                        "(numFractions + numSelections) <= MAX_NUM_TABLE_DIMS", false);
    // These are the element types of the index and fraction vectors as declared; the common types
    // from the record are separate and are used as cast targets after clipping.
    fIndexType = elementTypeOf(bpIndices->type());
    fFractionType = elementTypeOf(fractions->type());
    fFxpDtpIndex = fxpDtProp(fIndexType);
    fFxpDtpFraction = fxpDtProp(fFractionType);
    fTableRealType = tableType;
    fOutputRealType = yType;
    return true;
}

bool CGInterpndLower::readTableType(Expr* aTable, Type*& aTableType)
{
    ALG_CHECK_OR_RETURN(VarExpr::isa(aTable), "VarExpr::isa(table)", false);
    ALG_CHECK_OR_RETURN(PointerType::isa(aTable->type()), "PointerType::isa(table->type())", false);
    Type* tableType = PointerType::cast(aTable->type())->pointee();
    ALG_CHECK_OR_RETURN(MatrixType::isa(tableType) || PointerType::isa(tableType),
                        "MatrixType::isa(tableType) || PointerType::isa(tableType)", false);
    // baseT removes the matrix or pointer level. The result may still be complex, which is why
    // checkInputs tests for that after the call.
    aTableType = baseT(tableType);
    return true;
}

bool CGInterpndLower::setDimSizeType(Type* aDimSizesType, unsigned aNumFractions)
{
    Type* dimsizesType = aDimSizesType;
    // With two interpolated dimensions one stride, that of dimension 1, is enough and the variable
    // is a scalar. From three on several strides are needed, so a matrix or pointer is required.
    if (aNumFractions >= 3) {
        ALG_CHECK_OR_RETURN(MatrixType::isa(dimsizesType) || PointerType::isa(dimsizesType),
                            "MatrixType::isa(dimsizesType) || PointerType::isa(dimsizesType)", false);
        dimsizesType = baseT(dimsizesType);
    } else {
        ALG_CHECK_OR_RETURN(!MatrixType::isa(dimsizesType), "!MatrixType::isa(dimsizesType)", false);
    }
    ALG_CHECK_OR_RETURN(isNumeric(dimsizesType), "isNumeric(dimsizesType)", false);
    fDimSizeType = dimsizesType;
    return true;
}

void CGInterpndLower::setTypesOfTable(Type* aTableType)
{
    // All table types begin equal. deriveTypes replaces fTable0Type for a table with slope or
    // bias, and setComplexTypes wraps the others where needed, so this has to run before both.
    fTableRealType = aTableType;
    fFxpDtpTable = fxpDtProp(aTableType);
    fTableElementType = aTableType;
    fTable0Type = aTableType;
    fTableCType = containerT(aTableType);
    fTableType = aTableType;
}

void CGInterpndLower::setBiasFreeTypes()
{
    auto biasFree = [&](Type* aType) -> Type* {
        fxpDataTypeProp p = fxpDtProp(aType);
        if (p.isSingle()) {
            return singleT();
        }
        if (p.isDouble() || p.isScaledDouble()) {
            return doubleT();
        }
        // The slope adjustment and exponent stay and the bias becomes zero, as fits differences:
        // in the subtraction of two values of one type the bias cancels out. Scaled doubles have
        // become plain doubles above.
        return typeFactory().fixptType(p.isSigned, p.wordLength, p.slopeAdjustmentFactor, p.fixedExponent, 0.0);
    };
    fDifferenceNoBiasType = biasFree(fDifferenceType);
    fIntermediateNoBiasType = biasFree(mIntermediateType);
    fInterDiffNoBiasType = biasFree(fInterDiffType);
}

void CGInterpndLower::setComplexTypes()
{
    // The real versions are saved before anything is wrapped. deriveTypes and appendLinear ask
    // them whether the intermediate type is floating, which a complex type would not answer in the
    // same way.
    fIntermediateRealType = mIntermediateType;
    fIntermediateNoBiasRealType = fIntermediateNoBiasType;
    fIntermediateCRealType = mActIntermediateCType;
    if (!fComplexTable) {
        return;
    }
    fTableElementType = complexT(fTableRealType);
    fTableCType = complexT(fTableCType);
    // Wraps whatever deriveTypes put there, so the type without slope and bias must already be in
    // place.
    fTable0Type = complexT(fTable0Type);
    fOutputType = complexT(fOutputRealType);
    mIntermediateType = complexT(mIntermediateType);
    fIntermediateNoBiasType = complexT(fIntermediateNoBiasType);
    fIntermediate0Type = complexT(fIntermediate0Type);
    mActIntermediateCType = complexT(mActIntermediateCType);
}

bool CGInterpndLower::deriveTypes()
{
    setTypesOfTable(fTableRealType);
    fxpDataTypeProp fxpDtpTableTemp = fFxpDtpTable;
    // A table with slope or bias is also given a plain type of the same width and exponent. Take
    // slope 1.25, exponent -3 and bias 10: the stored integer 8 means 8 * 0.125 * 1.25 + 10 =
    // 11.25, but reads as 1.0 in fTable0Type. appendLinear puts slope and bias back.
    if (!fxpDtpTableTemp.isUnitSlopeAdjustmentFactorZeroBias()) {
        ALG_CHECK_OR_RETURN(fxpDtpTableTemp.isFixedPoint() || fxpDtpTableTemp.isScaledDouble(),
                            "( (&fxpDtpTableTemp)->fxpDataTypeProp::isFixedPoint() ) || ( "
                            "(&fxpDtpTableTemp)->fxpDataTypeProp::isScaledDouble() )",
                            false);
        fTable0Type = typeFactory().fixptType(fxpDtpTableTemp.isSigned, fxpDtpTableTemp.wordLength, 1.0,
                                              fxpDtpTableTemp.fixedExponent, 0.0, fxpDtpTableTemp.isScaledDouble());
        fTableRescaled = true;
    }
    fOutputType = fOutputRealType;
    fFxpDtpOutput = fxpDtProp(fOutputRealType);
    fFxpDtpIntermediate = fxpDtProp(mIntermediateType);
    setBiasFreeTypes();
    fIntermediate0Type = mIntermediateType;
    fxpDataTypeProp fxpDtpIntermediateNoSlopeBias = fFxpDtpIntermediate;
    if (!fxpDtpIntermediateNoSlopeBias.isUnitSlopeAdjustmentFactorZeroBias()) {
        // Stricter than for the table: an intermediate type with slope or bias has to be true
        // fixed point, and a scaled double is refused.
        ALG_CHECK_OR_RETURN(fxpDtpIntermediateNoSlopeBias.isFixedPoint(),
                            "( (&fxpDtpIntermediateNoSlopeBias)->fxpDataTypeProp::isFixedPoint() )", false);
        fIntermediate0Type = typeFactory().fixptType(fxpDtpIntermediateNoSlopeBias.isSigned,
                                                     fxpDtpIntermediateNoSlopeBias.wordLength, 1.0,
                                                     fxpDtpIntermediateNoSlopeBias.fixedExponent, 0.0);
        fIntermediateRescaled = true;
    }
    // Slope or bias alone does not force rescaling. If table and intermediate agree in both, the
    // stored values already have a common meaning and can be used directly.
    fRescaling = (fTableRescaled || fIntermediateRescaled) &&
                 (!fFxpDtpIntermediate.hasSameSlopeAdjustmentFactor(fFxpDtpTable) ||
                  !fFxpDtpIntermediate.hasSameBias(fFxpDtpTable));
    // Must precede setComplexTypes, which first saves this real container type and then wraps it.
    mActIntermediateCType = containerT(mIntermediateType);
    setComplexTypes();
    // Extrapolation can leave the range of the table's values, so linear interpolation without
    // clipping is accepted only with a floating intermediate type. The saved real type is tested
    // because mIntermediateType may be complex by now.
    if (interpMethod == LOOKUP_LINEAR_INTRP && extrapMethod != LOOKUP_CLIP_EXTRP) {
        ALG_CHECK_OR_RETURN(isFloat(fIntermediateRealType), "isFloat(mIntermediateType)", false);
    }
    // Comes last because the overflow tests need the table, intermediate, difference and output
    // descriptions settled.
    deriveModes(fProductOverflow1, fFinalOverflow);
    return true;
}

void CGInterpndLower::deriveModes(int aRoundingFlags, int aOverflowFlags)
{
    const int R = CGFlags2MathModesRounding(aRoundingFlags);
    const int S = CGFlags2MathModesOverflow(aOverflowFlags);
    const bool linear = interpMethod == LOOKUP_LINEAR_INTRP;
    fxpDataTypeProp intermediateNoBias = fFxpDtpIntermediate;
    // Overflow into the intermediate type is judged without its bias, since the interpolation
    // works on values and differences that carry none.
    if (intermediateNoBias.isFixedPoint()) {
        intermediateNoBias.setBias(0.0);
    }
    int O = S;
    if (linear) {
        // One more bit and a sign make room for differences of table values. An unsigned 8-bit
        // table holds 0 to 255, so differences run from -255 to 255, which fits a signed 9-bit
        // word.
        fxpDataTypeProp widened = fFxpDtpTable;
        if (widened.isFixptOrScaledDouble()) {
            widened.setWordLength(widened.wordLength + 1);
            widened.setIsSigned(true);
        }
        // If neither the table values nor their differences can overflow the intermediate type,
        // saturation would never act, and the cheaper port wrap mode replaces the requested one.
        if (!fxpRadixCastMayOverflow(intermediateNoBias, fFxpDtpTable, R, S == OVERFLOW_MODE_SATURATE) &&
            !fxpRadixCastMayOverflow(intermediateNoBias, widened, R, S == OVERFLOW_MODE_SATURATE)) {
            O = OVERFLOW_MODE_PORTWRAP;
        }
    }
    fMathModes = MathModes(O, R, false, false);
    // Chooses the type that the final cast is measured against: the intermediate type when linear
    // interpolation still saturates, and the table type otherwise, since the result then stays
    // among the table's values apart from rounding.
    const bool referenceIsI = linear && O == OVERFLOW_MODE_SATURATE;
    const fxpDataTypeProp& reference = referenceIsI ? fFxpDtpIntermediate : fFxpDtpTable;
    fFinalOverflow = S;
    // The saturation of the final cast is dropped only for fixed-point types that agree in slope
    // and bias and where the output can hold the reference type's range. For linear interpolation
    // measured against the table, rounding may still push the result beyond it, hence the range
    // test below.
    if (S == OVERFLOW_MODE_SATURATE && fFxpDtpOutput.isFixedPoint() && reference.isFixedPoint() &&
        fFxpDtpOutput.hasSameBias(reference) && fFxpDtpOutput.hasSameSlopeAdjustmentFactor(reference) &&
        !fxpRadixCastMayOverflow(fFxpDtpOutput, reference, R, true)) {
        fFinalOverflow = OVERFLOW_MODE_PORTWRAP;
        if (!referenceIsI && linear) {
            // The range test compares Y with I: it is asked only where Y and I agree in slope
            // and bias; otherwise the final cast keeps the call's overflow mode.
            bool yAlikeI = fFxpDtpOutput.hasSameSlopeAdjustmentFactor(fFxpDtpIntermediate) &&
                           fFxpDtpOutput.hasSameBias(fFxpDtpIntermediate);
            fFinalOverflow = yAlikeI ? rangeTestOverflow() : S;
        }
    }
    // A separate copy, so that turning port wrap into plain wrap here does not alter the modes of
    // the generated expressions. Port wrap survives only when the context enables portable
    // float-to-integer wrapping and a floating type takes part.
    fNamingMathModes = fMathModes;
    if (fNamingMathModes.getOverflowMode() == OVERFLOW_MODE_PORTWRAP) {
        bool floating = isFloatProp(fFxpDtpFraction) || isFloatProp(fFxpDtpIntermediate) ||
                        isFloat(fDifferenceType);
        if (!(cg_c_cast_float2int_portable_wrapping_enabled(context()) && floating)) {
            fNamingMathModes.setOverflowMode(OVERFLOW_MODE_WRAP);
        }
    }
    fProductOverflow1 = O;
    fProductOverflow2 = O;
    // The second product mode can be relaxed by itself: when the type of the inner difference fits
    // the bias-free intermediate type, it needs no saturation even if the first product does.
    if (!fxpRadixCastMayOverflow(intermediateNoBias, fxpDtProp(fInterDiffType), R, O == OVERFLOW_MODE_SATURATE)) {
        fProductOverflow2 = OVERFLOW_MODE_PORTWRAP;
    }
}

int CGInterpndLower::rangeTestOverflow()
{
    // Slope and bias are taken out of all three types, so their ranges compare as plain
    // binary-point numbers. This is valid only because deriveModes calls the method when the
    // output and intermediate types agree in both and the table agrees with the output.
    auto unitScaled = [](fxpDataTypeProp p) {
        p.setSlopeAdjustmentFactor(1.0);
        p.setBias(0.0);
        return p;
    };
    fxpDataTypeProp t = unitScaled(fFxpDtpTable);
    fxpDataTypeProp y = unitScaled(fFxpDtpOutput);
    fxpDataTypeProp i = unitScaled(fFxpDtpIntermediate);
    auto storedMax = [](const fxpDataTypeProp& p) {
        // For 8 bits the largest stored value is 127 signed and 255 unsigned. Long double is used
        // so that wider words lose as little precision as the platform allows.
        return std::ldexp(1.0L, static_cast<int>(p.wordLength - (p.isSigned ? 1 : 0))) - 1.0L;
    };
    auto storedMin = [](const fxpDataTypeProp& p) {
        return p.isSigned ? -std::ldexp(1.0L, static_cast<int>(p.wordLength - 1)) : 0.0L;
    };
    auto value = [](long double aStored, const fxpDataTypeProp& p) { return std::ldexp(aStored, p.fixedExponent); };
    const int R = fMathModes.getRoundingMode();
    // T's extreme converted into I (rounded by R, saturated to I), one LSB of I beyond it.
    auto intoI = [&](long double aValue) {
        // Expresses the value in steps of the intermediate type, so that rounding to an integer
        // here is rounding to its last bit.
        long double q = std::ldexp(aValue, -i.fixedExponent);
        switch (R) {
        case FXP_ROUND_ZERO: q = std::trunc(q); break;
        case FXP_ROUND_CEIL: q = std::ceil(q); break;
        case FXP_ROUND_NEAREST: q = std::floor(q + 0.5L); break;
        case FXP_ROUND_ROUND: q = std::round(q); break;
        // nearbyint follows the current floating-point rounding mode, which by default sends ties
        // to the even neighbour.
        case FXP_ROUND_CONVERGENT: q = std::nearbyint(q); break;
        default: q = std::floor(q); break;
        }
        q = std::min(std::max(q, storedMin(i)), storedMax(i));
        return value(q, i);
    };
    const long double lsb = value(1.0L, i);
    // One step of the intermediate type is added as a margin for rounding. A signed 8-bit table of
    // exponent 0 with a signed 16-bit intermediate of exponent -7 gives 127 + 1/128, which exceeds
    // an 8-bit output's 127, so saturation stays; a signed 16-bit output of exponent 0 holds it
    // and gets port wrap.
    long double upper = intoI(value(storedMax(t), t)) + lsb;
    long double lower = intoI(value(storedMin(t), t)) - lsb;
    bool saturate = upper > value(storedMax(y), y) || lower < value(storedMin(y), y);
    return saturate ? OVERFLOW_MODE_SATURATE : OVERFLOW_MODE_PORTWRAP;
}

// ---- Strides and maximum indices ----

Expr* CGInterpndLower::mGetStride(Var* v, uint32_t d)
{
    // The constant is used only when the caller passes no variable; a variable that is given wins
    // even if the constants are usable. Without usable constants a null variable is an error.
    if (canUseDimsizesValue && v == nullptr) {
        return maybeCastExpr(*this, fStrideConsts[d], uint32T());
    }
    ALG_REQUIRE_TEXT(v != 0, "v != 0");
    // A scalar variable holds one stride, so d is ignored for it. Callers must not ask such a
    // variable for the stride of another dimension.
    Expr* e = isNumeric(v) ? derefE(v) : varElementE(v, d);
    return nodeFactory().maybeCastExpr(e, uint32T(), fMathModes);
}

Expr* CGInterpndLower::mGetMaxIndex(Var* v, uint32_t d)
{
    // The constants here are already lowered by one under classic indexing, whereas the variable
    // holds the raw limit and is lowered below. Both ways therefore give the same number: a raw
    // limit of 9 becomes 8.
    if (canUseMaxIndexValue && v == nullptr) {
        return maybeCastExpr(*this, fEffMaxIndexConsts[d], uint32T());
    }
    ALG_REQUIRE_TEXT(v != 0, "v != 0");
    Expr* e = nodeFactory().maybeCastExpr(isNumeric(v) ? derefE(v) : varElementE(v, d), uint32T(), fMathModes);
    if (classicIndexing) {
        e = minusE(e, uint32E(1), uint32T(), &fMathModes);
    }
    return e;
}

Expr* CGInterpndLower::indexAsUint32E(Expr* aIndexElement)
{
    // The index is first taken in its container type with its bits unchanged, so that the
    // conversion to uint32 works on the stored integer and not on a scaled value.
    Expr* e = sameBitsAs(aIndexElement, containerT(fIndexType));
    return nodeFactory().maybeCastExpr(e, uint32T(), fMathModes);
}

Expr* CGInterpndLower::indexAsUint32E(Var* aIndexVar, uint32_t d)
{
    return indexAsUint32E(varElementE(aIndexVar, d));
}

Expr* CGInterpndLower::outputRefE(Var* aVar)
{
    if (isNumeric(aVar) || isComplex(aVar)) {
        return varE(aVar);
    }
    // A vector output without a loop variable is written at element 0; in a scalarised first-level
    // call appendClipping has set the variable to the index of the enclosing loop.
    if (fLoopVar == nullptr) {
        return varElementRefE(aVar, uint32E(0));
    }
    return varElementRefE(aVar, fLoopVar);
}

// ---- Lowering ----

bool CGInterpndLower::mLowerCall()
{
    CallExpr* call = interpndLowerFcnCallExpr();
    if (call == nullptr) {
        return false;
    }
    // State of one lowering run is cleared here, since the steps below create the hoisted region
    // only on demand and test it against null.
    fNameCounter = 0;
    fNoSlopeBias = false;
    rScalarChecksR = nullptr;
    // A positional call carries no record: its own flag tells whether it was scalarised.
    AlgorithmFcnInfo* info = getAlgorithmInfo(call->calleeFcn());
    const bool recordScalarized = info != nullptr ? info->getHasBeenScalarized() : hasBeenScalarized;
    SeseStmt* stmt = SeseStmt::cast(call->root());
    ALG_CHECK_OR_RETURN(stmt != nullptr, "the interpolation call is a statement", false);
    // The replacement is collected in the order in which it runs: clipping fills the index and
    // fraction vectors, the sub-table start reads the clipped selection indices, and the
    // interpolation uses both.
    Region* R = basicBlockR();
    if (firstLevelFuncCall) {
        // The clipping steps take index and fraction apart from the interpolation, so a
        // first-level call is accepted only with the record's separate-port flag set.
        ALG_CHECK_OR_RETURN(kfOnSeparatePort, "inKfOnSeparatePort", false);
        if (!appendClipping(R, recordScalarized)) {
            return false;
        }
    }
    if (!appendTableStart(R)) {
        return false;
    }
    if (interpMethod == LOOKUP_FLAT_INTRP || interpMethod == LOOKUP_NEAREST_INTRP) {
        if (!appendFlatOrNearest(R)) {
            return false;
        }
    } else {
        ALG_CHECK_OR_RETURN(interpMethod == LOOKUP_LINEAR_INTRP, "interpMethod == LOOKUP_LINEAR_INTRP", false);
        if (!appendLinear(R)) {
            return false;
        }
    }
    bool hoisted = false;
    ForEntryStmt* loop = nullptr;
    // The region of scalar checks exists only if appendClipping or the nearest method put
    // something into it. It depends on nothing that changes in the loop, so it is moved in front
    // of the loop and runs once.
    if (firstLevelFuncCall && !expectBusInput && rScalarChecksR != nullptr) {
        ALG_CHECK_OR_RETURN((rScalarChecksR != 0) && recordScalarized,
                            "(rScalarChecksR != 0) && hasBeenScalarized", false);
        // The enclosing loop is looked up while the call still sits inside it; once the statement
        // has been replaced the search would have no place to start from.
        loop = getEnclosingForLoop(call);
        if (loop == nullptr) {
            return false;
        }
        hoisted = true;
    }
    // The output variable is fetched before the replacement because the merge step at the end
    // still needs it.
    Var* yVar = fOutputExpr->var();
    replaceStmtWithRegion(stmt, R);
    if (hoisted) {
        insertRegionBeforeLoop(loop, rScalarChecksR);
        deriveTagsInRegion(rScalarChecksR, call);
    } else {
        deriveTagsInRegion(R, call);
    }
    // Applies to code that went through a utility function in a scalarised call; inline code,
    // which includes the flat and nearest methods, writes its output without this step.
    if (!inlineFunction && (firstLevelFuncCall ? recordScalarized : hasBeenScalarized)) {
        mergeOutputCopy(yVar, R);
    }
    return true;
}

bool CGInterpndLower::appendClipping(Region* R, bool aScalarized)
{
    const bool scalarized = aScalarized;
    if (scalarized) {
        // A scalarised call handles one element per loop turn. The index variable of the enclosing
        // loop chooses the element of the vector inputs and of the output, so a missing loop is an
        // error.
        ForEntryStmt* aForLoopStmt = getEnclosingForLoop(interpndLowerFcnCallExpr());
        ALG_CHECK_OR_RETURN(aForLoopStmt != 0, "aForLoopStmt != 0", false);
        Var* loopIdxVar = aForLoopStmt->indexVar();
        ALG_CHECK_OR_RETURN(loopIdxVar != 0, "loopIdxVar != 0", false);
        fLoopVar = loopIdxVar;
    }
    const uint32_t numDims = numFractions + numSelections;
    // A width that is missing or not known to be 1 counts as a vector, which keeps its checks
    // inside the loop.
    auto isScalar = [&](uint32_t d) { return fIndexWidths[d] != nullptr && fIndexWidths[d]->isKnownEqual(1); };
    // Scalar inputs: into the hoisted region when the call was scalarised.
    Region* straight = R;
    // Bus inputs keep their scalar checks in the main region, in line with mLowerCall, which
    // hoists nothing for them.
    if (scalarized && !expectBusInput) {
        if (rScalarChecksR == nullptr) {
            rScalarChecksR = basicBlockR();
        }
        straight = rScalarChecksR;
    }
    for (uint32_t i = 0; i < numFractions; ++i) {
        if (isScalar(i) && !appendFractionClip(straight, i, false, true)) {
            return false;
        }
    }
    // This loop covers the selection dimensions too: they have an index to clip but no fraction.
    for (uint32_t d = 0; d < numDims; ++d) {
        if (isScalar(d) && !appendIndexClip(straight, d, false)) {
            return false;
        }
    }
    // Vector inputs, element LoopVar.
    for (uint32_t i = 0; i < numFractions; ++i) {
        if (!isScalar(i) && !appendFractionClip(R, i, true, false)) {
            return false;
        }
    }
    for (uint32_t d = 0; d < numDims; ++d) {
        if (!isScalar(d) && !appendIndexClip(R, d, true)) {
            return false;
        }
    }
    // An empty region is dropped, so that mLowerCall does not search for a loop just to move
    // nothing.
    if (straight == rScalarChecksR && rScalarChecksR != nullptr && rScalarChecksR->isEmpty()) {
        rScalarChecksR = nullptr;
    }
    return true;
}

bool CGInterpndLower::appendIndexClip(Region* aTarget, uint32_t d, bool aElementPass)
{
    Expr* input = fIndexInputs[d];
    ALG_CHECK_OR_RETURN(input != nullptr, "the index input of a dimension is given", false);
    // Element selection by the loop variable applies to plain vector inputs. A bus member is
    // dereferenced in both passes.
    Expr* element = (aElementPass && !expectBusInput) ? varElementE(input->var(), fLoopVar) : derefE(input->clone());
    if (element == nullptr) {
        return false;
    }
    Type* type = element->type();
    StringBuffer name;
    name.appendFormat("indexTmp_%dd", static_cast<int>(d));
    Var* indexTmp = localV(type, name.c_str());
    // Clipping works on a local copy in the input's own type, so the comparisons happen before any
    // conversion and the caller's input is not changed. The cast to the common index type comes
    // last.
    aTarget->append(assignS(indexTmp, element));
    // Interpolation in classic indexing also reads the element after the index. With a maximum
    // index of 9 the index is held to 8, so that the neighbour is 9; a selection dimension reads
    // one element and may use 9 itself.
    const bool lessOne = classicIndexing && d < numFractions;
    Expr* maxIndexiConstE = nullptr;
    if (canUseMaxIndexValue) {
        SymbolicSize* limit = lessOne ? SymbolicSizeFactory::minusSize(context(), fMaxIndexConsts[d], 1, 1)
                                      : fMaxIndexConsts[d];
        maxIndexiConstE = maybeCastExpr(*this, limit, type);
    } else if (fMaxIndexExpr != nullptr) {
        Expr* e = varElementE(fMaxIndexExpr->var(), d);
        if (lessOne) {
            e = minusE(e, uint32E(1), uint32T(), &fMathModes);
        }
        maxIndexiConstE = castE(e, type, &fMathModes);
    }
    // Without usable constants and without a limit variable there is no bound to clip to, and the
    // call is not lowered. This holds even for the mode without clipping.
    ALG_CHECK_OR_RETURN(maxIndexiConstE != 0, "maxIndexiConstE != 0", false);
    auto zero = [&]() { return numericConstE(type, 0.0); };
    // The limit occurs in the condition and in the assignment, so each use gets a clone; the same
    // goes for zero, which is built anew each time.
    auto limit = [&]() { return maxIndexiConstE->clone(); };
    switch (fClipIndices[d]) {
    case CLIP_BOTH: {
        // The upper bound is tested first and this test is its else branch. With a limit of 8, the
        // index 12 becomes 8, -3 fails the test against zero and becomes 0, and 5 is kept.
        Region* lower = ifR(greaterThanEqualE(derefE(indexTmp), zero()), basicBlockR(assignS(indexTmp, derefE(indexTmp))),
                            basicBlockR(assignS(indexTmp, zero())));
        aTarget->append(ifR(greaterThanE(derefE(indexTmp), limit()), basicBlockR(assignS(indexTmp, limit())), lower));
        break;
    }
    case CLIP_UPPER:
        aTarget->append(ifR(greaterThanE(derefE(indexTmp), limit()), basicBlockR(assignS(indexTmp, limit()))));
        break;
    case CLIP_LOWER:
        aTarget->append(ifR(lessThanE(derefE(indexTmp), zero()), basicBlockR(assignS(indexTmp, zero()))));
        break;
    default:
        ALG_CHECK_OR_RETURN(fClipIndices[d] == CLIP_NO, "inClipIndices[inDimension] == INDEX_CLIP_NO", false);
        break;
    }
    // The later steps read the index vector and not the input, so the value must be stored here
    // even if no clipping was needed.
    aTarget->append(assignS(exprElementRefE(fBpIndicesExpr->clone(), sint32E(static_cast<int32_t>(d))),
                            castE(derefE(indexTmp), fCommonIndexType, &fMathModes)));
    return true;
}

bool CGInterpndLower::appendFractionClip(Region* aTarget, uint32_t i, bool aElementPass, bool aScalar)
{
    Expr* input = fFractionInputs[i];
    ALG_CHECK_OR_RETURN(input != nullptr, "the fraction input of a dimension is given", false);
    StringBuffer name;
    name.appendFormat("fractionTmp_%dd", static_cast<int>(i));
    // Without range checking the fraction vector is not filled. The expression to use is recorded
    // in fFractionExprs instead, and appendFlatOrNearest chooses its source by the same flag, so
    // the two must stay in step.
    if (!generateFractionRangeChecking) {
        if (!aElementPass) {
            fFractionExprs[i] = input->clone();
            return true;
        }
        bool inIsVector = input->var() != nullptr && isMatrix(input->var());
        ALG_CHECK_OR_RETURN(expectBusInput || (!aScalar && inIsVector), "(!indexFractionIsScalar && inIsVector)", false);
        Expr* element = expectBusInput ? derefE(input->clone()) : varElementE(input->var(), fLoopVar);
        // For an element pass the value is loaded into a local first, so the recorded expression
        // names a scalar and need not repeat the element access.
        Var* fractionTmp = localV(element->type(), name.c_str());
        aTarget->append(assignS(fractionTmp, element));
        fFractionExprs[i] = varE(fractionTmp);
        return true;
    }
    Expr* element = (aElementPass && !expectBusInput) ? varElementE(input->var(), fLoopVar) : derefE(input->clone());
    Type* type = element->type();
    Var* fractionTmp = localV(type, name.c_str());
    aTarget->append(assignS(fractionTmp, element));
    // Clipping the fraction would undo an extrapolation, which relies on fractions below 0 or
    // above 1. So the record's clip mode counts only with the clip method.
    int32_t fractionClipTypei = extrapMethod != LOOKUP_CLIP_EXTRP ? CLIP_NO : fClipFractions[i];
    auto zero = [&]() { return numericConstE(type, 0.0); };
    auto one = [&]() { return numericConstE(type, 1.0); };
    auto upper = [&]() {
        return ifR(greaterThanE(derefE(fractionTmp), one()), basicBlockR(assignS(fractionTmp, one())));
    };
    switch (fractionClipTypei) {
    case CLIP_BOTH:
        // The upper test is the else branch of the lower one: -0.25 becomes 0, 1.5 becomes 1, and
        // 0.4 passes both tests unchanged.
        aTarget->append(ifR(lessThanE(derefE(fractionTmp), zero()), basicBlockR(assignS(fractionTmp, zero())), upper()));
        break;
    case CLIP_UPPER:
        aTarget->append(upper());
        break;
    case CLIP_LOWER:
        aTarget->append(ifR(lessThanE(derefE(fractionTmp), zero()), basicBlockR(assignS(fractionTmp, zero()))));
        break;
    default:
        ALG_CHECK_OR_RETURN(fractionClipTypei == CLIP_NO, "fractionClipTypei == FRACTION_CLIP_NO", false);
        break;
    }
    // Stored even when the mode is no clipping, because with range checking on the later steps
    // take the fraction from this vector.
    aTarget->append(assignS(exprElementRefE(fFractionsExpr->clone(), sint32E(static_cast<int32_t>(i))),
                            castE(derefE(fractionTmp), fCommonFractionType, &fMathModes)));
    return true;
}

bool CGInterpndLower::appendTableStart(Region* R)
{
    fTableStartIdx = localV(uint32T(), "tableStartIdx");
    Expr* start = nullptr;
    // The variable is used only when the constants are not; a null passed on to mGetStride selects
    // the constant.
    Var* dimsizes = (!canUseDimsizesValue && fDimSizesExpr != nullptr) ? fDimSizesExpr->var() : nullptr;
    for (uint32_t d = numFractions; d < numFractions + numSelections; ++d) {
        // A scalar dimension-size input holds the stride of dimension 1 alone: the strides of the
        // selection dimensions come from the constants.
        Expr* stride = (dimsizes != nullptr && isNumeric(dimsizes)) ? maybeCastExpr(*this, fStrideConsts[d], uint32T())
                                                                    : mGetStride(dimsizes, d);
        ALG_CHECK_OR_RETURN(stride != nullptr, "the stride of a selection dimension is known", false);
        // Each selection dimension adds stride times index: a stride of 20 and a selected index of
        // 3 start the sub-table at element 60. The products and sums are in uint32.
        Expr* term = multiplyE(stride, castE(varElementE(fBpIndicesExpr->var(), d), uint32T(), &fMathModes), uint32T(),
                               &fMathModes);
        start = start == nullptr ? term : addE(term, start, uint32T(), &fMathModes);
    }
    // The start is assigned in every case; without selection dimensions it is 0, the beginning of
    // the whole table.
    R->append(assignS(fTableStartIdx, start != nullptr ? start : uint32E(0)));
    // Fills the scalar stride variable from the constant. With more than two dimensions
    // appendLinear passes that variable to the utility function even though the constants are
    // known, so it has to hold the stride of dimension 1 before the call runs.
    if (firstLevelFuncCall && numFractions == 2 && canUseDimsizesValue && fDimSizesExpr != nullptr) {
        Expr* stride = maybeCastExpr(*this, fStrideConsts[1], uint32T());
        ALG_CHECK_OR_RETURN(stride != nullptr, "the stride of dimension 1 is known", false);
        R->append(assignS(fDimSizesExpr->var(), castE(stride, fDimSizeType, &fMathModes)));
    }
    return true;
}

bool CGInterpndLower::appendFlatOrNearest(Region* R)
{
    Var* indexVar = fBpIndicesExpr->var();
    Var* fractionVar = fFractionsExpr->var();
    Var* tableVar = fTableExpr->var();
    // With a single dimension the index is a scalar variable, otherwise a vector. The fraction
    // follows its own count: two interpolated dimensions make it a vector, and one keeps it scalar
    // even beside selection dimensions.
    const bool scalarIndex = numFractions + numSelections == 1;
    ALG_CHECK_OR_RETURN((isMatrix(indexVar) && !scalarIndex) || (isNumeric(indexVar) && scalarIndex),
                        "(isMatrix(indexVar) && !scalarIndex) || (isNumeric(indexVar) && scalarIndex)", false);
    ALG_CHECK_OR_RETURN((isMatrix(fractionVar) && (numFractions != 1U)) || (isNumeric(fractionVar) && (numFractions <= 1U)),
                        "(isMatrix(fractionVar) && (numFractions != 1U)) || (isNumeric(fractionVar) && (numFractions <= "
                        "1U))",
                        false);
    ALG_CHECK_OR_RETURN(isStaticMatrix(tableVar->type()), "isStaticMatrix(tableVar)", false);
    Type* tableElement = MatrixType::cast(tableVar->type())->elementType();
    if (isComplex(tableElement)) {
        ALG_CHECK_OR_RETURN(baseT(tableElement)->equals(fTableRealType),
                            "baseT(baseT(tableVar->type()))->equals(tableType)", false);
    } else {
        ALG_CHECK_OR_RETURN(tableElement->equals(fTableRealType), "baseT(tableVar->type())->equals(tableType)", false);
    }
    // Both methods pick an existing table element, so they are defined here for clipped input only
    // and need at least one interpolated dimension.
    ALG_CHECK_OR_RETURN(extrapMethod == LOOKUP_CLIP_EXTRP, "extrapMethod == LOOKUP_CLIP_EXTRP", false);
    ALG_CHECK_OR_RETURN(numFractions > 0U, "numFractions > 0U", false);
    Var* maxIndexVar = (!canUseMaxIndexValue && fMaxIndexExpr != nullptr) ? fMaxIndexExpr->var() : nullptr;
    Var* strideVar = (!canUseDimsizesValue && fDimSizesExpr != nullptr) ? fDimSizesExpr->var() : nullptr;
    AlgorithmFcnInfo* info = getAlgorithmInfo(interpndLowerFcnCallExpr()->calleeFcn());
    const bool recordScalarized = info != nullptr ? info->getHasBeenScalarized() : hasBeenScalarized;
    Region* adjustments = basicBlockR();
    for (uint32_t j = 0; j < numFractions; ++j) {
        Expr* expr2 = varElementE(indexVar, j);
        ALG_CHECK_OR_RETURN(expr2->type()->equals(fIndexType), "expr2->type()->equals(indexType)", false);
        Expr* idx = indexAsUint32E(expr2);
        Expr* frac = nullptr;
        // The source matches what appendFractionClip did: the fraction vector when range checking
        // is on, the recorded expression when it is off.
        if (generateFractionRangeChecking) {
            Expr* expr3 = varElementE(fractionVar, j);
            ALG_CHECK_OR_RETURN(expr3->type()->equals(fCommonFractionType), "expr3->type()->equals(commonFractionType)",
                                false);
            frac = expr3;
        } else {
            ALG_CHECK_OR_RETURN(fFractionExprs[j] != nullptr, "the fraction expression of a dimension is given", false);
            Type* compareType = elementTypeOf(fFractionExprs[j]->type());
            ALG_CHECK_OR_RETURN(!MatrixType::isa(PointerType::cast(fFractionExprs[j]->type())->pointee()),
                                "!MatrixType::isa(compareType)", false);
            (void)compareType;
            frac = derefE(fFractionExprs[j]->clone());
        }
        Expr* maxIndex = mGetMaxIndex(maxIndexVar, j);
        if (maxIndex == nullptr) {
            return false;
        }
        Expr* condition = nullptr;
        if (interpMethod == LOOKUP_NEAREST_INTRP) {
            // An integer fraction can only say 0 or 1, so the index moves up at 1. Otherwise ties
            // go up: index 4 with fraction 0.5 gives 5, and with 0.49 stays 4.
            bool integerFraction = fFxpDtpFraction.isInteger();
            condition = greaterThanEqualE(frac, numericConstE(fFractionType, integerFraction ? 1.0 : 0.5));
            if (!classicIndexing) {
                // Without classic indexing the index may itself be the last element: at index 9
                // with limit 9 the step is refused, which keeps the read inside the table.
                condition = logicalAndE(lessThanE(idx, maxIndex), condition);
            } else if (fClipIndices[j] != CLIP_NO) {
                // The limit is already one lower here, so equality is allowed: index 8 with limit
                // 8 may still move to the last element 9. If the record asks for no index
                // clipping, this test is left out.
                condition = logicalAndE(lessThanEqualE(idx, maxIndex), condition);
            }
        } else {
            // Flat lookup takes the lower element, which the index already names. Classic indexing
            // has one exception: the last breakpoint is expressed as index 8 with fraction 1 when
            // the limit is 8, and must become 9.
            if (!classicIndexing) {
                continue;
            }
            Type* container = containerT(frac->type());
            condition = logicalAndE(equalE(idx, maxIndex),
                                    greaterThanEqualE(sameBitsAs(frac, container),
                                                      sameBitsAs(numericConstE(frac->type(), 1.0), container)));
        }
        // The step changes the index variable itself, so it has to run before the table position
        // is computed from it.
        Region* step = ifR(condition, basicBlockR(assignS(varElementRefE(indexVar, uint32E(j)),
                                                          addE(varElementE(indexVar, j), numericConstE(fIndexType, 1.0),
                                                               fIndexType, &fMathModes))));
        // A scalar index was clipped once in front of the loop and keeps its value between turns.
        // Left inside the loop, the nearest step would add one again on later turns, for example
        // 4, 5, 6 with fraction 0.7. The flat step acts only at equality with the limit, so it
        // does not repeat.
        bool hoist = interpMethod == LOOKUP_NEAREST_INTRP && firstLevelFuncCall && !expectBusInput &&
                     recordScalarized && fIndexWidths[j] != nullptr && fIndexWidths[j]->isKnownEqual(1);
        if (hoist) {
            if (rScalarChecksR == nullptr) {
                rScalarChecksR = basicBlockR();
            }
            rScalarChecksR->append(step);
        } else {
            adjustments->append(step);
        }
    }
    ALG_CHECK_OR_RETURN(scalarIndex || isMatrix(indexVar), "isMatrix(indexVar)", false);
    // Dimension 0 has a stride of one and is added directly. Selection dimensions are summed here
    // as well, so this path does not use fTableStartIdx: with a stride of 10 for dimension 1, the
    // indices 3 and 2 give element 23.
    Expr* tableIndex = castE(varElementE(indexVar, 0u), uint32T(), &fMathModes);
    for (uint32_t d = 1; d < numFractions + numSelections; ++d) {
        Expr* stride = mGetStride(strideVar, d);
        if (stride == nullptr) {
            return false;
        }
        tableIndex = addE(tableIndex,
                          multiplyE(castE(varElementE(indexVar, d), uint32T(), &fMathModes), stride, uint32T(), &fMathModes),
                          uint32T(), &fMathModes);
    }
    Expr* value = varElementE(tableVar, tableIndex);
    // The cast is left out when the types match already; otherwise it uses the general modes and
    // not fFinalOverflow.
    if (!typesMatch(fOutputType, fTableElementType)) {
        value = castE(value, fOutputType, &fMathModes);
    }
    // The index steps go in before the read, since the position expression refers to the index
    // variable and is evaluated where the read stands.
    R->append(adjustments);
    R->append(assignS(outputRefE(fOutputExpr->var()), value));
    return true;
}

bool CGInterpndLower::appendLinear(Region* R)
{
    Var* yVar = fOutputExpr->var();
    Var* accumulator = yVar;
    // The result is written straight into the output only if the types match and no slope or bias
    // has to be put back. Otherwise it is gathered in a local of the container type and converted
    // below.
    if (!typesMatch(fOutputType, mIntermediateType) || fRescaling) {
        accumulator = localV(mActIntermediateCType, "finalAccum");
    }
    Var* indexVar = fBpIndicesExpr->var();
    Var* fractionVar = fFractionsExpr->var();
    Var* tableVar = fTableExpr->var();
    Region* body = nullptr;
    if (inlineFunction) {
        // Inline code covers one interpolated dimension. Selection dimensions are handled by
        // pointing a sub-table at the start index, after which the body sees an ordinary
        // one-dimensional table.
        ALG_CHECK_OR_RETURN(numFractions == 1U, "numFractions == 1U", false);
        Var* table = tableVar;
        if (numSelections > 0) {
            Var* selectedSubTable = localV(staticUnknownMatrixT(MatrixType::cast(tableVar->type())->elementType()),
                                           "selectedSubTable");
            R->append(assignS(selectedSubTable, subMatrixE(derefE(tableVar), derefE(fTableStartIdx))));
            table = selectedSubTable;
        }
        // The dimension argument counts from zero, so 0 means one dimension here, just as
        // numFractions - 1 is passed to the utility function. No start index is given, because the
        // sub-table already begins there.
        body = mGenerateInterpBody(0, indexVar, fractionVar, nullptr, table, nullptr, nullptr, accumulator);
    } else {
        Var* strideVar = nullptr;
        // Two dimensions with known sizes need no stride variable. With more than two it is passed
        // even if constants are available, which is why appendTableStart fills it for two
        // interpolated dimensions.
        if ((numFractions + numSelections > 2 || !canUseDimsizesValue) && fDimSizesExpr != nullptr) {
            strideVar = fDimSizesExpr->var();
        }
        // Classic indexing has left room for the upper neighbour during clipping, so the utility
        // function gets a limit only in the other case.
        Var* maxIndexVar = (!classicIndexing && fMaxIndexExpr != nullptr) ? fMaxIndexExpr->var() : nullptr;
        body = mGenerateUtilFcn(numFractions - 1, indexVar, fractionVar, maxIndexVar, tableVar, strideVar,
                                numSelections > 0 ? fTableStartIdx : nullptr, accumulator);
    }
    if (body == nullptr) {
        return false;
    }
    // The body fills the accumulator, so it must stand before the conversion that reads it.
    R->append(body);
    if (accumulator != yVar) {
        Expr* value = derefE(accumulator);
        if (firstLevelFuncCall && fRescaling) {
            // The accumulator holds the table's value without its slope and bias: they are put
            // back in a floating type, so that no slope or bias is rounded into an integer.
            Type* work = isFloat(fIntermediateRealType) ? mActIntermediateCType
                                                        : (fComplexTable ? complexT(doubleT()) : doubleT());
            // A fixed-point accumulator is first reread in the type without slope and bias, then
            // cast to double. A floating one needs neither step, and the work stays in its own
            // type.
            Expr* real = work == mActIntermediateCType
                             ? value
                             : castE(sameBitsAs(value, fIntermediate0Type), work, &fMathModes);
            // Continues the table example: the reread value 1.0 times the slope 1.25 plus the bias
            // 10 gives 11.25.
            value = addE(multiplyE(real, numericConstE(work, fFxpDtpTable.slopeAdjustmentFactor), work, &fMathModes),
                         numericConstE(work, fFxpDtpTable.bias), work, &fMathModes);
            if (work != mActIntermediateCType) {
                // This cast goes straight from double to the output type with the final overflow
                // mode, so the method returns here; reading the value in the intermediate type's
                // bits afterwards would be wrong.
                MathModes final(fFinalOverflow, fMathModes.getRoundingMode(), false, false);
                R->append(assignS(outputRefE(yVar), castE(value, fOutputType, &final)));
                return true;
            }
        }
        MathModes final(fFinalOverflow, fMathModes.getRoundingMode(), false, false);
        // The container is reread as the intermediate type, so that the cast to the output takes
        // that type's slope and bias into account. Its overflow mode may be weaker than the call's
        // if deriveModes found that the result fits.
        R->append(assignS(outputRefE(yVar), castE(sameBitsAs(value, mIntermediateType), fOutputType, &final)));
    }
    return true;
}

}  // namespace CG
