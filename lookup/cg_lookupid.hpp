// The coder of the staged lookup-table calls (library 27 to 32): it re-emits the call as an n-D
// lookup call (library 26), which the facade pass of the next pass lowers; and the base of the
// prelookup coder.
#pragma once

#include <cstdint>

#include "math/scalarmathcoder.hpp"

namespace CG {
class AlgorithmFcnInfo;
}

namespace ALG {

// One call of a lookup-table algorithm. It computes nothing itself: its inline body is the
// n-D lookup call with the same algorithm record, its inputs in the order the n-D lookup
// lowerer expects. It has no utility-function body, so only a callee that asks for inline code
// is re-emitted; any other call stays as it is.
class LookupIDCoder : public ScalarMathCoder {
public:
    // N is the dimension count of the callee's record (0 without a record).
    LookupIDCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                  const CG::MathModes* aMathModes);
    ~LookupIDCoder() override;

    // The n-D lookup call, writing the call's output (or, with "UseIntermediateType4Output", the
    // local "tmpOutput" that is then converted to the output, with the table's slope and bias
    // added back when "addTableSlopeBiasBack" says so); null (reported) for a call that does not
    // have the shape of its record.
    CG::Region* buildInlineBodyR() override;

    // The number of table dimensions N.
    int32_t getNumDims() const { return fNumDims; }
    // The callee's algorithm record (null when the callee has none, reported).
    CG::AlgorithmFcnInfo* getLookupAlgorithmInfo();

protected:
    // An int internal of the record as a flag; an absent key is reported and reads as false.
    static bool internalFlag(const CG::AlgorithmFcnInfo* aInfo, const char* aKey);

    int32_t fNumDims = 0;
};

}  // namespace ALG
