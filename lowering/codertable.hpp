// The coders of the identities: one runner per CG::Intrinsic (0 to 46) and per
// CG::AlgorithmIntrinsic (0 to 86). A runner constructs the coder of its identity in the
// driver's pool for one call, lowers the call with it, destroys it and returns the memory.
#pragma once

#include <new>

#include "qxir/MathModes.hpp"
#include "qxir/MemPool.hpp"

namespace CG {
class Fcn;
class AbstractCallExpr;
}  // namespace CG

namespace ALG {

class AlgorithmLoweringInterface;

// Lowers one call; 1 when the IR changed, 0 otherwise (also when no memory was left).
using CoderRunner = int (*)(AlgorithmLoweringInterface* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                            const CG::MathModes* aMathModes);

MemPool* driverPool(AlgorithmLoweringInterface* aLowering);

// The runner of a coder class whose constructor takes (driver, function, call, modes) and
// whose lower() gives the result.
template <class Coder>
int runCoder(AlgorithmLoweringInterface* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
             const CG::MathModes* aMathModes)
{
    MemPool* pool = driverPool(aLowering);
    void* memory = mempool_alloc_fast(pool, sizeof(Coder));
    if (memory == nullptr) {
        return 0;
    }
    Coder* coder = new (memory) Coder(aLowering, aFcn, aCallExpr, aMathModes);
    int result = coder->lower();
    coder->~Coder();
    mempool_recycle(pool, memory, sizeof(Coder));
    return result;
}

class CoderTable {
public:
    static constexpr int NUM_INTRINSICS = 47;
    static constexpr int NUM_ALGORITHMS = 87;

    // A table without coders.
    CoderTable();
    // The library's coders.
    static const CoderTable& standard();

    // Null when the identity has no coder (or lies outside the table).
    CoderRunner intrinsicCoder(int aIntrinsic) const;
    CoderRunner libraryCoder(int aAlgorithm) const;
    void setIntrinsicCoder(int aIntrinsic, CoderRunner aRunner);
    void setLibraryCoder(int aAlgorithm, CoderRunner aRunner);

private:
    CoderRunner fIntrinsic[NUM_INTRINSICS];
    CoderRunner fLibrary[NUM_ALGORITHMS];
};

}  // namespace ALG
