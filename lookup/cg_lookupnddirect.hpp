// The coder of direct n-D table selection (library 34): integer-valued indices pick one table
// element, or a block of consecutive elements when the leading dimensions are not indexed.
#pragma once

#include <cstdint>

#include "facade/algorithmloweringfacade.hpp"
#include "math/scalarmathcoder.hpp"

namespace ALG {

// One call: the index inputs (one per indexed dimension, the last dimensions), the table, and
// the output. Each index is mapped NaN to zero where the target and the callee ask for it,
// clipped to its dimension, weighted with the dimension's column-major stride and summed into
// "tableOffset". A call with more index inputs than the record has dimensions, or with more
// than 30 dimensions, is reported and left unchanged.
class CGLookupNDDirectCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    ~CGLookupNDDirectCoder() override;

    bool arity(unsigned& aInputs, unsigned& aOutputs) const override;
    bool checkCall() override;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;

private:
    // v, or 0 where v is NaN (a new local), appending the test to aBody.
    CG::Expr* nanToZeroE(CG::Expr* aValue, CG::Type* aType, CG::Region* aBody);
    // v clipped to 0..aMax as far as its type can leave that range.
    CG::Expr* clipE(CG::Expr* aValue, CG::Type* aType, int64_t aMax);

    int32_t fNumDims = 0;
    int32_t fNumUnindexed = 0;
    int64_t fWidth = 1;
    int64_t mSignalWidth = 1;
    int64_t fDimSize[CG::MAX_NUM_TABLE_DIMS] = {};
    int64_t fStride[CG::MAX_NUM_TABLE_DIMS] = {};
    int64_t fMaxIndex[CG::MAX_NUM_TABLE_DIMS] = {};
};

}  // namespace ALG
