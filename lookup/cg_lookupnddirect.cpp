// Direct n-D table selection: the clipped, strided sum of the indices into "tableOffset" and the
// element or block of elements there.
#include "lookup/cg_lookupnddirect.hpp"

#include <cmath>

#include "facade/checks.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

CGLookupNDDirectCoder::~CGLookupNDDirectCoder() = default;

bool CGLookupNDDirectCoder::arity(unsigned& /*aInputs*/, unsigned& /*aOutputs*/) const { return false; }

bool CGLookupNDDirectCoder::checkCall()
{
    CG::AlgorithmFcnInfo* algInfo = getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
    if (algInfo == nullptr) {
        return refuseCall("algInfo!=0");
    }
    int32_t n = algInfo->getNumDims();
    int32_t indexed = static_cast<int32_t>(mLowerFcnCallExpr->numInputs()) - 1;
    // The per-dimension arrays hold 30 dimensions, and every index input needs a dimension.
    if (n < 1 || n > CG::MAX_NUM_TABLE_DIMS) {
        return refuseCall("a direct selection has 1 to 30 table dimensions");
    }
    if (indexed < 0 || indexed > n) {
        return refuseCall("a direct selection has at most one index input per table dimension");
    }
    return true;
}

CG::Region* CGLookupNDDirectCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::AlgorithmFcnInfo* algInfo = getAlgorithmInfo(mLowerFcnCallExpr->calleeFcn());
    ALG_REQUIRE_TEXT(algInfo != 0, "algInfo!=0");
    ALG_REQUIRE_TEXT(algInfo->internals().size() > 0, "algInternalsPtr!=0");
    fNumDims = algInfo->getNumDims();
    CG::Var* tableTypeVar = algInfo->internals().getValueV(algInfo->getAInterIdx("tableTypeVar"));
    ALG_REQUIRE_TEXT(tableTypeVar != nullptr, "the table's shape is given");
    CG::Type* TT = tableTypeVar->type();
    const int32_t numIndices = static_cast<int32_t>(aInputs.size()) - 1;
    ALG_REQUIRE_TEXT(fNumDims >= 1 && fNumDims <= CG::MAX_NUM_TABLE_DIMS && numIndices >= 0 && numIndices <= fNumDims,
                     "a direct selection has at most one index input per table dimension");
    fNumUnindexed = fNumDims - numIndices;
    CG::Var* y = bodyOutput(aOutputs);
    ALG_REQUIRE_TEXT(y != nullptr, "the selection has an output");
    const CG::MatrixType* outMatrix = CG::MatrixType::cast(y->type());
    fWidth = outMatrix != nullptr ? static_cast<int64_t>(outMatrix->numElements()) : 1;
    mSignalWidth = fNumUnindexed > 0 || fWidth < 2 ? 1 : fWidth;
    ALG_REQUIRE_TEXT(mSignalWidth == 1, "mSignalWidth==1");

    const CG::MatrixType* tableShape = CG::MatrixType::cast(TT);
    if (fNumDims != 1) {
        ALG_REQUIRE_TEXT(tableShape != nullptr, "tableIsMatrix");
        for (int32_t d = 0; d < fNumDims; ++d) {
            fDimSize[d] = static_cast<int64_t>(tableShape->dimensionSize(static_cast<unsigned>(d)));
            fStride[d] = d == 0 ? 1 : fStride[d - 1] * fDimSize[d - 1];
            fMaxIndex[d] = fDimSize[d] - 1;
        }
    } else {
        fDimSize[0] = tableShape != nullptr ? static_cast<int64_t>(tableShape->numElements()) : 1;
        fStride[0] = 1;
        fMaxIndex[0] = fDimSize[0] - 1;
    }

    CG::Type* indexType = indexT();
    CG::Var* tableOffset = localV(indexType, "tableOffset");
    CG::Region* body = basicBlockR(assignS(tableOffset, numericConstE(indexType, 0)));
    CG::Expr* sum = derefE(tableOffset);
    CG::MathModes toIndex(OVERFLOW_MODE_WRAP, FXP_ROUND_SIMPLEST, false, false);
    for (int32_t d = fNumDims - 1; d >= fNumUnindexed; --d) {
        CG::Var* input = bodyInput(aInputs, d - fNumUnindexed);
        CG::Type* inputT = input->type();
        ALG_REQUIRE_TEXT(!isMatrix(inputT), "!isMatrix(inputT)");
        CG::Expr* value = derefE(input);
        if (CG::EnumType::isa(inputT)) {
            inputT = sint32T();  // an enumeration is stored as a 32-bit integer
            value = castE(value, inputT);
        }
        value = nanToZeroE(value, inputT, body);
        value = clipE(value, inputT, fMaxIndex[d]);
        if (value == nullptr) {
            return nullptr;
        }
        CG::Expr* index = castE(value, indexType, &toIndex);
        CG::Expr* term = multiplyE(index, numericConstE(indexType, static_cast<double>(fStride[d])), indexType);
        sum = addE(sum, term, indexType);
    }
    body->append(assignS(tableOffset, sum));

    CG::Var* table = bodyInput(aInputs, numIndices);
    if (fWidth != 1 && fNumUnindexed > 0) {
        // The W elements from "tableOffset" on, one after another.
        CG::Var* k = localV(indexType, "blockIdx");
        CG::Expr* element = matrixElementE(derefE(table), addE(derefE(tableOffset), derefE(k), indexType));
        CG::Region* copy = basicBlockR(assignS(matrixElementRefE(varE(y), derefE(k)), element));
        body->append(forLoopR(k, numericConstE(indexType, static_cast<double>(fWidth - 1)), copy));
    } else if (isMatrix(table->type())) {
        body->append(assignS(y, matrixElementE(derefE(table), derefE(tableOffset))));
    } else {
        body->append(assignS(y, derefE(table)));
    }
    return body;
}

CG::Expr* CGLookupNDDirectCoder::nanToZeroE(CG::Expr* aValue, CG::Type* aType, CG::Region* aBody)
{
    if (!isFloat(aType) || !cg_c_target_supports_nonfinites(context()) ||
        !cg_c_map_nan2intzero_enabled(context()) || !getSupportNonFinites()) {
        return aValue;
    }
    CG::Var* g = localV(aType);
    CG::AbstractCallExpr* isnanUE =
        getIntrinsicFcnCall(CG::INTRINSIC_ISNAN, aType, boolT(), aValue->clone(), &getMathModes());
    ALG_REQUIRE_TEXT(isnanUE != 0, "isnanUE != 0");
    aBody->append(ifR(isnanUE, basicBlockR(assignS(g, numericConstE(aType, 0.0))), basicBlockR(assignS(g, aValue))));
    return derefE(g);
}

CG::Expr* CGLookupNDDirectCoder::clipE(CG::Expr* aValue, CG::Type* aType, int64_t aMax)
{
    fxpDataTypeProp d = fxpDtProp(aType);
    bool below = false;
    bool above = false;
    if (d.isDouble() || d.isSingle()) {
        below = true;
        above = true;
    } else if (!d.isBoolean()) {
        // The largest value of the type: the maximum is clipped only when the type can exceed it.
        unsigned magnitudeBits = d.getUWordLength() - (d.getIsSigned() ? 1 : 0);
        double largest = (std::ldexp(1.0, static_cast<int>(magnitudeBits)) - 1.0) * d.getSlopeAdjustmentFactor() *
                             std::ldexp(1.0, d.getFixedExponent()) +
                         d.getBias();
        above = static_cast<double>(aMax) < largest;
        below = d.getIsSigned();
    }
    CG::Expr* zero = numericConstE(aType, 0.0);
    CG::Expr* max = numericConstE(aType, static_cast<double>(aMax));
    CG::AbstractCallExpr* aExpr = nullptr;
    if (below && above) {
        aExpr = getIntrinsicFcnCall(CG::INTRINSIC_SATURATE, {aType, aType, aType}, {aType}, {aValue, zero, max},
                                    &getMathModes());
    } else if (below) {
        aExpr = getIntrinsicFcnCall(CG::INTRINSIC_MAX, {aType, aType}, {aType}, {aValue, zero}, &getMathModes());
    } else if (above) {
        aExpr = getIntrinsicFcnCall(CG::INTRINSIC_MIN, {aType, aType}, {aType}, {aValue, max}, &getMathModes());
    } else {
        return aValue;
    }
    ALG_REQUIRE_TEXT(aExpr != 0, "aExpr!=0");
    return aExpr;
}

}  // namespace ALG
